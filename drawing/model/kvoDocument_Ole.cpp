#include "drawing/model/kvoDocument.h"

#include "drawing/model/kvoOleObject.h"
#include "drawing/model/kvoRecordWords.h"
#include "platform/io/CompoundFile.h"

#include <cstdint>
#include <vector>

// The document's OLE items. Without servers nothing here can make, open or
// rewrite an item: a document that holds items keeps the item list as it
// stood at the end of "Contents" and every storage beside that stream, and
// writes both back byte for byte, so that opening and saving loses nothing.
struct kvoOleStore {
    std::vector<std::unique_ptr<kvoOleItem>> items;
    // How many items the stored list holds, and the archived items after
    // that count.
    uint32_t storedCount = 0;
    std::vector<BYTE> archivedItems;
    // The root's elements other than "Contents".
    CStorage storages;
};

namespace {

constexpr const char* kContents = "Contents";
// An archived item is at least its class tag.
constexpr size_t kMinArchivedItemBytes = 2;

std::vector<BYTE> ReadRest(CArchive& ar)
{
    std::vector<BYTE> rest;
    BYTE chunk[4096];
    for (UINT n; (n = ar.Read(chunk, sizeof chunk)) > 0;)
        rest.insert(rest.end(), chunk, chunk + n);
    return rest;
}

std::vector<BYTE> ReadStream(CFile& stream)
{
    std::vector<BYTE> bytes(size_t(stream.GetLength()));
    stream.SeekToBegin();
    if (!bytes.empty() && stream.Read(bytes.data(), UINT(bytes.size())) != bytes.size())
        throw CFileException(CFileException::endOfFile);
    return bytes;
}

// Copies every element of from into to, sub-storages whole; "Contents" of
// the root is the document's own and stays out.
void CopyElements(const CStorage& from, CStorage& to, bool skipContents)
{
    auto& source = const_cast<CStorage&>(from);
    for (const STATSTG& element : from.EnumElements()) {
        const char* name = element.name.GetString();
        if (skipContents && element.name.CompareNoCase(kContents) == 0)
            continue;
        if (element.type == STGTY_STORAGE) {
            CStorage* sub = source.OpenStorage(name);
            if (sub)
                CopyElements(*sub, *to.CreateStorage(name), false);
        } else if (std::unique_ptr<CFile> in = source.OpenStream(name)) {
            const std::vector<BYTE> bytes = ReadStream(*in);
            std::unique_ptr<CFile> out = to.CreateStream(name);
            if (!bytes.empty())
                out->Write(bytes.data(), UINT(bytes.size()));
        }
    }
}

} // namespace

int kvoDocument::AddOleItem(kvoOleItem* item)
{
    if (!m_oleStore)
        m_oleStore = std::make_shared<kvoOleStore>();
    m_oleStore->items.emplace_back(item);
    m_oleItems.push_back(item);
    return int(m_oleItems.size()) - 1;
}

kvoOleItem* kvoDocument::GetOleItem(int i) const
{
    return i >= 0 && size_t(i) < m_oleItems.size() ? m_oleItems[size_t(i)] : nullptr;
}

void kvoDocument::ReadOleItems(CArchive& ar)
{
    m_oleItems.clear();
    m_oleStore.reset();
    uint32_t count = 0;
    ar >> count;
    if (count == 0)
        return;
    std::vector<BYTE> rest = ReadRest(ar);
    // More items than the bytes could hold is a damaged count.
    if (rest.size() / kMinArchivedItemBytes < count)
        ThrowDamaged(ar.GetFile());
    auto store = std::make_shared<kvoOleStore>();
    store->storedCount = count;
    store->archivedItems = std::move(rest);
    m_oleStore = store;
    for (uint32_t i = 0; i < count; ++i)
        AddOleItem(new kvoOleItem(this, nullptr));
}

void kvoDocument::WriteOleItems(CArchive& ar)
{
    // Items made since the document was read have no archived form here;
    // only those that were read go back.
    if (m_oleStore && m_oleStore->storedCount) {
        ar << m_oleStore->storedCount;
        ar.Write(m_oleStore->archivedItems.data(), UINT(m_oleStore->archivedItems.size()));
    } else {
        ar << uint32_t(0);
    }
    ar.Flush();
}

void kvoDocument::KeepOleStorages(const CStorage& root)
{
    if (m_oleStore && m_oleStore->storedCount)
        CopyElements(root, m_oleStore->storages, true);
}

void kvoDocument::WriteOleStorages(CStorage& root) const
{
    if (m_oleStore && m_oleStore->storedCount)
        CopyElements(m_oleStore->storages, root, true);
}
