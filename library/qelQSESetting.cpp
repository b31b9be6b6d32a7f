/*
 * Turns the strings of a dropped catalogue item into a picture with field texts below it, and
 * reads and writes the template file that shapes those texts. A template belongs to a field when
 * its text starts with the field's name; a flag on the template marks the field as imported.
 * Insertion hands the document to the setting, which reads the templates, loads the picture, moves
 * the templates under it and fills clones of them. The finished object then goes onto the current
 * page and into the undo record. The setting owns its templates throughout, and what reaches the
 * page is built from clones.
 */
#include "library/qelQSESetting.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoObjectFile.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoText.h"
#include "platform/image/CDib.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// The imported-field mark of a template.
constexpr DWORD kImported = 0x1;
// The gap between the picture and the texts (1 mm).
constexpr LONG kGapBelowPicture = 10;
// Of the six strings, 0 is the picture path, 2 and 3 are the values of the first two fields, and 5
// is the description; 1 and 4 are not used here.
constexpr int kDataStrings = 6;

const char* const kPictureEndings[] = {".bmp", ".dib", ".rle", ".wmf", ".jpg", ".png", ".tif", ".dxf"};

BOOL IsProductPicture(const CString& path)
{
    if (path.GetLength() < 4)
        return FALSE;
    std::string tail(path.GetString() + path.GetLength() - 4);
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ending : kPictureEndings)
        if (tail == ending)
            return TRUE;
    return FALSE;
}

const CString& Field(int i) { return ProductFieldNames()[size_t(i)]; }

kvoViewport* OwnerOf(kvoDocument* doc)
{
    // The document's own viewport comes first. Without one, the object factory is asked only if it
    // already exists, so this lookup does not create it.
    if (doc && doc->GetCanvas())
        return doc->GetCanvas()->GetViewport();
    kvoObjectFactory* factory = kvoObjectFactory::GetExistingInstance();
    return factory ? factory->GetOwnerViewport() : nullptr;
}

kvoText* NewTemplate(kvoViewport* owner)
{
    if (kvoGraphicObject* p = kvoObjectFactory::GetInstance()->ClonePrototype(KVO_KIND_TEXT))
        return static_cast<kvoText*>(p);
    const RECT r{0, 0, 1000, 200};
    return CreateDefaultText(&r, owner);
}

RECT BoundsOf(kvoGraphicObject* o)
{
    RECT r{};
    o->GetBoundRect(&r);
    return r;
}

} // namespace

const std::vector<CString>& ProductFieldNames()
{
    static const std::vector<CString> names{CStringFromUtf8("品番"), CStringFromUtf8("品名"), CStringFromUtf8("価格"),
                                            CStringFromUtf8("スペック")};
    return names;
}

BOOL SplitProductData(const char* data, size_t size, std::vector<CString>& strings)
{
    strings.clear();
    size_t start = 0;
    // A string counts only when its NUL lies within size, so the search can't run past the dropped
    // bytes. Two adjacent NULs give an empty string, which still counts and keeps the later
    // positions right. Anything after the sixth string is ignored.
    while (data && start < size && int(strings.size()) < kDataStrings) {
        const void* end = std::memchr(data + start, '\0', size - start);
        if (!end)
            break;
        const size_t stop = size_t(static_cast<const char*>(end) - data);
        strings.emplace_back(data + start, int(stop - start));
        start = stop + 1;
    }
    if (int(strings.size()) < kDataStrings) {
        strings.clear();
        return FALSE;
    }
    return TRUE;
}

BOOL TextStartsWith(const CString& text, const CString& name)
{
    return text.Find(name) == 0;
}

CString TextAfterPrefix(const CString& text, const CString& prefix)
{
    if (text.IsEmpty() || prefix.IsEmpty() || text.Find(prefix) < 0)
        return CString();
    // The length is in bytes: "品番：" without "品番" (four bytes) leaves "：".
    return text.Mid(prefix.GetLength());
}

// --- qelQSESetting ----------------------------------------------------------------------------

qelQSESetting::qelQSESetting()
{
    for (const CString& name : ProductFieldNames()) {
        m_names.push_back(name);
        m_templates.push_back(NewTemplate(OwnerOf(nullptr)));
    }
}

qelQSESetting::~qelQSESetting() { DeleteTemplates(); }

void qelQSESetting::DeleteTemplates()
{
    // m_templates is open to callers and may hold one pointer twice; sorting brings equal pointers
    // together so that each object is deleted once. The lost order doesn't matter, since the list
    // is emptied next.
    std::sort(m_templates.begin(), m_templates.end());
    m_templates.erase(std::unique(m_templates.begin(), m_templates.end()), m_templates.end());
    for (kvoText* t : m_templates)
        delete t;
    m_templates.clear();
}

qelQSESetting* qelQSESetting::Clone() const
{
    auto* copy = new qelQSESetting;
    // The constructor has already made default templates; they must go before the clones are
    // added, or the copy would hold both sets.
    copy->DeleteTemplates();
    copy->m_names = m_names;
    for (kvoText* t : m_templates)
        copy->m_templates.push_back(static_cast<kvoText*>(t->Clone()));
    return copy;
}

kvoText* qelQSESetting::FindTemplate(const CString& name) const
{
    for (kvoText* t : m_templates)
        if (TextStartsWith(t->GetText(), name))
            return t;
    return nullptr;
}

BOOL qelQSESetting::Read(const char* path)
{
    kvoGraphicObject* read = nullptr;
    CDib* picture = nullptr;
    // This check comes before anything is cleared, which is what keeps the old names and templates
    // when reading fails.
    if (!path || !ReadObjectFile(path, &read, m_pDocument, nullptr, nullptr, &picture))
        return FALSE;
    std::unique_ptr<kvoGraphicObject> object(read);
    delete picture;
    m_names.clear();
    DeleteTemplates();
    // A file whose object is not a group still counts as read and leaves the setting with no
    // templates and no names.
    if (auto* group = dynamic_cast<kvoGroup*>(object.get())) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            if (kvoGraphicObject* child = group->GetChild(i); child && child->GetKind() == KVO_KIND_TEXT)
                m_templates.push_back(static_cast<kvoText*>(child->Clone()));
    }
    // Equal tops keep their order in the file.
    std::stable_sort(m_templates.begin(), m_templates.end(),
                     [](kvoText* a, kvoText* b) { return BoundsOf(a).top < BoundsOf(b).top; });
    // The list is now sorted by top, so names are collected in vertical order. With flagged 品名 at
    // 0, unflagged 品番 at 200 and flagged 価格 at 400, m_names becomes 品名, 価格; the 品番 template stays
    // in m_templates.
    for (kvoText* t : m_templates) {
        if (!(t->GetFlags() & kImported))
            continue;
        // A second template of a field adds no second text of it.
        for (const CString& name : ProductFieldNames())
            if (TextStartsWith(t->GetText(), name) && std::find(m_names.begin(), m_names.end(), name) == m_names.end())
                m_names.push_back(name);
    }
    return TRUE;
}

BOOL qelQSESetting::Save(const char* path)
{
    auto group = std::make_unique<kvoGroup>();
    if (kvoGraphicObject* p = kvoObjectFactory::GetInstance()->ClonePrototype(KVO_KIND_GROUP))
        group.reset(static_cast<kvoGroup*>(p));
    for (kvoText* t : m_templates) {
        group->AddChild(t);
        // The old mark is cleared first, so a field taken out of m_names loses it. The order of
        // m_names is not stored: Read derives it from the templates' positions.
        DWORD flags = t->GetFlags() & ~kImported;
        for (const CString& name : m_names)
            if (TextStartsWith(t->GetText(), name))
                flags |= kImported;
        t->SetFlags(flags);
    }
    const BOOL written = WriteObjectFile(path, group.get(), m_pDocument, " ", " ", nullptr);
    // The templates stay the setting's.
    for (kvoText* t : m_templates)
        group->RemoveChild(t, 0);
    return written;
}

kvoGroup* qelQSESetting::CreateObjects(const std::vector<CString>& data, const char* templatePath)
{
    if (int(data.size()) < kDataStrings)
        return nullptr;
    // The description: the price line, a line nobody reads, then the
    // product detail lines (スペック).
    CString description = data[5];
    description.Replace("\r\n", "\x07");
    std::vector<CString> pieces;
    // "■価格 1,200\r\nnote\r\nsize A\r\nsize B" splits into four pieces, giving the price "1,200"
    // and the details "size A\r\nsize B\r\n". A description without a line break still gives one
    // piece, so pieces[0] exists.
    for (int start = 0;;) {
        const int stop = description.Find('\x07', start);
        pieces.push_back(stop < 0 ? description.Mid(start) : description.Mid(start, stop - start));
        if (stop < 0)
            break;
        start = stop + 1;
    }
    const CString price = TextAfterPrefix(pieces[0], CStringFromUtf8("■価格 "));
    CString details;
    for (size_t i = 2; i < pieces.size(); ++i)
        if (!pieces[i].IsEmpty() && pieces[i] != "\r")
            details += pieces[i] + "\r\n";

    // The result is not checked: when the file can't be read, the templates already in the setting
    // are used. A successful read replaces them even if the picture is refused below.
    Read(templatePath);

    if (!IsProductPicture(data[0]) || !m_pDocument)
        return nullptr;
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    std::unique_ptr<kvoImage> picture(dynamic_cast<kvoImage*>(factory->CreateObjectOfKind(KVO_KIND_RECT | KVO_KIND_PICTURE_BIT)));
    if (!picture)
        return nullptr;
    factory->ApplyPrototype(picture.get());
    if (!picture->GetViewport())
        picture->SetOwnerViewport(OwnerOf(m_pDocument));
    if (!picture->SetImageFile(m_pDocument->GetImagePool(), data[0], TRUE))
        return nullptr;

    // The block of templates goes under the picture, its left edge on the picture's.
    if (!m_templates.empty()) {
        RECT block = BoundsOf(m_templates[0]);
        for (kvoText* t : m_templates) {
            const RECT r = BoundsOf(t);
            block.left = std::min(block.left, r.left);
            block.top = std::min(block.top, r.top);
        }
        const RECT under = BoundsOf(picture.get());
        // With the block's corner at (50, 30) and a picture whose left is 0 and bottom 800, the
        // shift is (-50, 780), which puts the block's top at 810. One shift for all the templates
        // keeps their layout among themselves. It moves the setting's own templates, not clones.
        const SIZE by{under.left - block.left, under.bottom + kGapBelowPicture - block.top};
        for (kvoText* t : m_templates)
            t->MoveBy(&by);
    }

    std::unique_ptr<kvoGroup> result;
    if (kvoGraphicObject* p = factory->ClonePrototype(KVO_KIND_GROUP))
        result.reset(static_cast<kvoGroup*>(p));
    else
        result = std::make_unique<kvoGroup>();
    for (const CString& name : m_names) {
        kvoText* found = FindTemplate(name);
        if (!found)
            continue;
        CString value;
        if (name == Field(0))
            value = data[2];
        else if (name == Field(1))
            value = data[3];
        else if (name == Field(2))
            value = price;
        else if (name == Field(3))
            value = details;
        // The field name itself is dropped and the rest of the template's text stays: "品番：" with
        // the value "A-100" becomes "：A-100".
        const CString text = TextAfterPrefix(found->GetText(), name) + value;
        // The box is sized two full-width spaces wider than each line.
        CString sizing;
        // Each detail line ends in CR LF, so putting the spaces before every CR LF widens them
        // all. The other fields get the spaces once, at the end.
        if (name == Field(3)) {
            sizing = text;
            sizing.Replace("\r\n", CStringFromUtf8("　　\r\n"));
        } else {
            sizing = text + CStringFromUtf8("　　");
        }
        auto* clone = static_cast<kvoText*>(found->Clone());
        clone->SetText(sizing);
        // AutoSize has to run while the padded text is set; the real text goes in afterwards, so
        // the spaces affect the box and not the content.
        clone->AutoSize(TRUE);
        clone->SetText(text);
        result->AddChild(clone);
    }
    // When no field found a template, the picture is the group's only child, a case
    // InsertProductObjects handles separately.
    result->AddChild(picture.release());
    const POINT origin{0, 0};
    result->MoveTo(&origin, 1);
    result->SetFlags(result->GetFlags() | KVO_SELECTED);
    return result.release();
}

kvoGraphicObject* InsertProductObjects(qelQSESetting& setting, kvoDocument* document, const std::vector<CString>& data,
                                       const char* templatePath, int x, int y)
{
    // Must come before CreateObjects, which returns nothing without a document.
    setting.SetDocument(document);
    std::unique_ptr<kvoGroup> group(setting.CreateObjects(data, templatePath));
    if (!group || group->GetChildCount() == 0)
        return nullptr;
    std::unique_ptr<kvoGraphicObject> object;
    // The lone child is cloned because the group still holds it and is destroyed on return.
    if (group->GetChildCount() == 1)
        object.reset(group->GetChild(0)->Clone());
    else
        object = std::move(group);
    kvoPaper* page = document && document->GetCanvas() ? document->GetCanvas()->GetCurrentPage() : nullptr;
    if (!page || !object)
        return nullptr;
    const POINT at{x, y};
    object->MoveTo(&at, 1);
    // Set again here because a cloned child doesn't get the selection flag that CreateObjects put
    // on the group.
    object->SetFlags(object->GetFlags() | KVO_SELECTED);
    kvoGraphicObject* placed = object.release();
    page->AddChild(placed);
    GetCareTaker().RecordAdded(placed);
    document->SetModifiedFlag(TRUE);
    return placed;
}

BOOL WriteDefaultQSESetting(const char* path)
{
    qelQSESetting setting;
    // Each text must begin with the field name at the same position in ProductFieldNames, or Save
    // would not flag it as imported.
    static const char* const kTexts[] = {"品番：", "品名：", "価格：", "スペック"};
    LONG top = 0;
    for (size_t i = 0; i < setting.m_templates.size() && i < std::size(kTexts); ++i) {
        kvoText* t = setting.m_templates[i];
        t->SetText(CStringFromUtf8(kTexts[i]));
        t->AutoSize(TRUE);
        RECT r = BoundsOf(t);
        // Moves the text to left 0 and to the bottom of the one before: with top at 60, a text at
        // (5, 20) shifts by (-5, 40). The bounds are read again after the move to get the next
        // top.
        const SIZE by{-r.left, top - r.top};
        t->MoveBy(&by);
        r = BoundsOf(t);
        top = r.bottom;
    }
    return setting.Save(path);
}
