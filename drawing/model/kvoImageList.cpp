/*
 * Builds a list of named pictures from a text index and owns them. LoadIndexFile reads the whole
 * index into memory, cuts it into lines and makes an item of each line with a usable slash; the
 * item's constructor loads the picture at once. The list owns its items, and an item deletes its
 * picture. Sorting leaves the ids alone, so afterwards an id need not match a position.
 */
#include "drawing/model/kvoImageList.h"

#include "platform/image/CBaseImage.h"
#include "platform/image/ImageIO.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

_kvoImageListItem::_kvoImageListItem(int id, const char* name, const char* path) : m_strPath(path ? path : "")
{
    m_pImage = path ? CBaseImage::CreateFromPath(path) : nullptr;
    // Without a picture the id stays 0 and the name empty; only the path is kept.
    if (m_pImage) {
        m_nId = id;
        m_strName = name ? name : "";
    }
}

_kvoImageListItem::~_kvoImageListItem()
{
    delete m_pImage;
}

kvoImageList::~kvoImageList() = default;

_kvoImageListItem* kvoImageList::GetAt(int i) const
{
    if (i < 0 || i >= m_items.GetCount())
        return nullptr;
    return m_items.GetAt(i);
}

void kvoImageList::Add(_kvoImageListItem* item)
{
    if (item)
        m_items.Add(item);
}

void kvoImageList::Sort()
{
    std::vector<_kvoImageListItem*> items;
    for (_kvoImageListItem* item : m_items)
        items.push_back(item);
    std::stable_sort(items.begin(), items.end(), [](const _kvoImageListItem* a, const _kvoImageListItem* b) {
        return std::strcmp(a->GetPath().GetString(), b->GetPath().GetString()) < 0;
    });
    // The same pointers go back in below, so the array must let go of them without deleting the
    // items.
    m_items.RemoveAll(FALSE);
    for (_kvoImageListItem* item : items)
        m_items.Add(item);
}

namespace {

// Where the name ends: the last slash that is a character of its own and
// not the line's first; npos for none.
size_t SeparatorOf(const std::string& line)
{
    // For "a/b/c.bmp" the result is 3: the name is "a/b" and the file "c.bmp".
    size_t found = std::string::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        const BYTE b = BYTE(line[i]);
        if (IsDBCSLeadByte(b) && i + 1 < line.size()) {
            ++i;
            continue;
        }
        if (b == '/' && i > 0)
            found = i;
    }
    return found;
}

} // namespace

BOOL LoadIndexFile(const char* folder, kvoImageList* list, const char* indexName)
{
    if (!folder || !list || !indexName)
        return FALSE;
    CString base(folder);
    const int n = base.GetLength();
    // A trailing backslash counts only when it is not a trail byte.
    bool endsWithSeparator = false;
    // Scanned from the front, since only the bytes before it tell whether a 0x5C is a trail byte:
    // a folder ending in 0x83 0x5C still gets its separator.
    for (int i = 0; i < n; ++i) {
        const BYTE b = BYTE(base[i]);
        if (IsDBCSLeadByte(b) && i + 1 < n) {
            ++i;
            endsWithSeparator = false;
            continue;
        }
        endsWithSeparator = b == '\\';
    }
    if (!(n > 1 && endsWithSeparator))
        base += "\\";

    std::vector<BYTE> bytes;
    // An index lists a few hundred pictures; a larger file is not one.
    if (!ImageIO::ReadWholeFile((base + indexName).GetString(), bytes, size_t(4) << 20))
        return FALSE;
    int id = 0;
    std::string line;
    auto take = [&]() {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t slash = SeparatorOf(line);
        if (slash != std::string::npos) {
            const CString name(line.substr(0, slash).c_str());
            const CString path = base + line.substr(slash + 1).c_str();
            // The id advances even if the picture fails to load, and the item is still added.
            list->Add(new _kvoImageListItem(++id, name.GetString(), path.GetString()));
        }
        line.clear();
    };
    for (BYTE b : bytes) {
        if (b == '\n')
            take();
        else
            line.push_back(char(b));
    }
    // The last line may lack a newline; after a final newline this call gets an empty line and
    // adds nothing.
    take();
    return TRUE;
}
