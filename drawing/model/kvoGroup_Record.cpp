/*
 * Stores and loads a group of drawing objects as one record: the group's own data, a 32-bit child
 * count, then the children in order. Write and Read work on a CFile and report failure by FALSE,
 * while Serialize does the work inside an archive and throws. Loading takes a child's kind word
 * first, checks that it may stand under this parent, has the factory make the object and lets that
 * object load its own body, so nested groups recurse. A page being serialized can also note where
 * its count and children lie in the file.
 */
#include "drawing/model/kvoGroup.h"

#include "drawing/model/kvoFileHeader.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoReadTrace.h"
#include "drawing/model/kvoShellServices.h"
#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"

#include <cstdint>
#include <memory>

namespace {

// The smallest stored child: its kind word.
constexpr ULONGLONG kMinChildBytes = 4;

// The innermost note alive on this thread, or null; Serialize fills it in for a page.
thread_local kvoPageChildrenNote* t_pageChildren = nullptr;

void WriteInt32(CFile* file, uint32_t v)
{
    BYTE b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = BYTE(v >> (8 * i));
    file->Write(b, 4);
}

BOOL ReadInt32(CFile* file, uint32_t* v)
{
    BYTE b[4];
    if (file->Read(b, 4) != 4)
        return FALSE;
    *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return TRUE;
}

// A child count the rest of the file could hold; anything else is damage,
// found before a single child is made.
BOOL ReadChildCount(CFile* file, int* count)
{
    uint32_t raw;
    if (!ReadInt32(file, &raw))
        return FALSE;
    // Taken as signed, so a count with the top bit set turns negative and is refused. With 40
    // bytes left the highest count accepted is 40 / 4 = 10; dividing the rest instead of
    // multiplying the count avoids overflow.
    const int32_t n = int32_t(raw);
    const ULONGLONG length = file->GetLength();
    const ULONGLONG pos = file->GetPosition();
    const ULONGLONG left = length > pos ? length - pos : 0;
    if (n < 0 || ULONGLONG(n) > left / kMinChildBytes)
        return FALSE;
    *count = n;
    return TRUE;
}

// A banner is written with the header at the current version. ReadChild makes the same switch, so
// change both together, or a banner is read under another version than it was written in.
BOOL WriteChild(kvoGraphicObject* child, CFile* file, kvoFileHeader* header)
{
    if (child->GetKind() == KVO_KIND_BANNER) {
        kvoScopedHeaderVersion current(header, KVO_VERSION_CURRENT);
        return child->Write(file, header);
    }
    return child->Write(file, header);
}

// Pages stand only on the canvas and the canvas holds only pages; code
// everywhere takes a page's parent for the canvas and the canvas's children
// for pages.
bool FitsUnder(DWORD parentKind, DWORD childKind)
{
    if (childKind & KVO_KIND_CANVAS_BIT)
        return false;
    const bool page = (childKind & KVO_KIND_PAPER_BIT) != 0;
    return (parentKind & KVO_KIND_CANVAS_BIT) ? page : !page;
}

[[noreturn]] void ThrowDamaged()
{
    throw CArchiveException(CArchiveException::badSchema);
}

} // namespace

// Notes nest: the latest one is served and its destructor puts back the one before, so they must
// be destroyed in reverse order, on the thread that made them.
kvoPageChildrenNote::kvoPageChildrenNote(kvoRecordRanges& ranges) : m_ranges(&ranges), m_previous(t_pageChildren)
{
    m_ranges->clear();
    t_pageChildren = this;
}

kvoPageChildrenNote::~kvoPageChildrenNote()
{
    t_pageChildren = m_previous;
}

BOOL kvoGroup::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    const kvoGroupDepth depth;
    if (depth.TooDeep())
        return FALSE;
    try {
        if (!kvoGraphicObject::Write(file, header))
            return FALSE;
        // Null slots are left out by the same test that skips them below; the two must agree, or a
        // reader would take later bytes for a child.
        int count = 0;
        for (kvoGraphicObject* child : m_children)
            if (child)
                ++count;
        WriteInt32(file, uint32_t(count));
        // A child that cannot write itself would leave the rest of the
        // record out of step: the group fails with it.
        for (kvoGraphicObject* child : m_children)
            if (child && !WriteChild(child, file, header))
                return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

kvoGraphicObject* kvoGroup::ReadChild(CFile* file, kvoFileHeader* header)
{
    uint32_t kind;
    if (!ReadInt32(file, &kind) || !FitsUnder(GetKind(), kind))
        return nullptr;
    // A kind no class answers to has a body of unknown length; skipping it
    // would read its bytes as the next child.
    std::unique_ptr<kvoGraphicObject> child(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kind));
    if (!child)
        return nullptr;
    BOOL read;
    if (kind == KVO_KIND_BANNER) {
        kvoScopedHeaderVersion current(header, KVO_VERSION_CURRENT);
        read = child->Read(file, header);
    } else {
        read = child->Read(file, header);
    }
    // Until this release the unique_ptr owns the child, so a failed or throwing read deletes it.
    return read ? child.release() : nullptr;
}

BOOL kvoGroup::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    const kvoGroupDepth depth;
    if (depth.TooDeep())
        return FALSE;
    try {
        if (!kvoGraphicObject::Read(file, header))
            return FALSE;
        kvoReadTrace trace(this, file, "child count");
        int count;
        if (!ReadChildCount(file, &count))
            return FALSE;
        for (int i = 0; i < count; ++i) {
            GetShellServices()->RefreshWaitDialog();
            trace.Field("child kind");
            kvoGraphicObject* child = ReadChild(file, header);
            if (!child)
                return FALSE;
            // Each child joins the group as soon as it is read, so after a FALSE the group may
            // still hold the children that came before the damage.
            child->SetParent(this);
            m_children.Add(child);
            child->Recalc();
        }
        GetRotatedFrame(&m_frameOutline);
        ResetPointTypes();
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

void kvoGroup::Serialize(CArchive& ar, kvoDocument* doc)
{
    kvoFileHeader* header = GetDocumentFileHeader(doc);
    CFile* file = ar.GetFile();
    // The records go to the file directly; the archive is kept in step
    // around them.
    ar.Flush();
    const kvoGroupDepth depth(!(GetKind() & (KVO_KIND_PAPER_BIT | KVO_KIND_CANVAS_BIT)));
    if (depth.TooDeep())
        ThrowDamaged();
    kvoRecordRanges* noted = nullptr;
    // Only the first page to arrive takes the note; m_taken keeps a later page from adding its own
    // ranges.
    if (t_pageChildren && !t_pageChildren->m_taken && (GetKind() & KVO_KIND_PAPER_BIT)) {
        t_pageChildren->m_taken = true;
        t_pageChildren->m_page = this;
        noted = t_pageChildren->m_ranges;
    }
    if (ar.IsStoring()) {
        if (!kvoGraphicObject::Write(file, header))
            throw CArchiveException(CArchiveException::genericException);
        ar.Flush();
        // Unlike Write, this path stores just the children flagged KVO_LIVE. Of five children, one
        // null and one without the flag, 3 is written.
        int live = 0;
        for (kvoGraphicObject* child : m_children)
            if (child && (child->GetFlags() & KVO_LIVE))
                ++live;
        if (noted)
            t_pageChildren->m_countAt = file->GetPosition();
        WriteInt32(file, uint32_t(live));
        for (kvoGraphicObject* child : m_children) {
            if (!child || !(child->GetFlags() & KVO_LIVE))
                continue;
            const ULONGLONG start = file->GetPosition();
            child->Serialize(ar, doc);
            // Bytes still in the archive's buffer would not show in GetPosition, so the flush
            // comes before the range's end is noted.
            ar.Flush();
            if (noted)
                noted->emplace_back(start, file->GetPosition());
        }
        return;
    }

    if (!kvoGraphicObject::Read(file, header))
        ThrowDamaged();
    kvoReadTrace trace(this, file, "child count");
    if (noted)
        t_pageChildren->m_countAt = file->GetPosition();
    int count;
    if (!ReadChildCount(file, &count))
        ThrowDamaged();
    for (int i = 0; i < count; ++i) {
        GetShellServices()->RefreshWaitDialog();
        trace.Field("child kind");
        // Taken before the kind word, so a noted range covers the child's whole record.
        const ULONGLONG start = file->GetPosition();
        uint32_t kind;
        if (!ReadInt32(file, &kind))
            ThrowDamaged();
        // A placeholder is a bare kind word: it uses up one of the count but makes no child and
        // notes no range, so m_children can end up shorter than count.
        if (kind == KVO_KIND_PLACEHOLDER)
            continue;
        if (!FitsUnder(GetKind(), kind))
            ThrowDamaged();
        std::unique_ptr<kvoGraphicObject> child(kvoObjectFactory::GetInstance()->CreateObjectOfKind(kind));
        if (!child)
            ThrowDamaged();
        child->Serialize(ar, doc);
        ar.Flush();
        if (noted)
            noted->emplace_back(start, file->GetPosition());
        child->SetParent(this);
        kvoGraphicObject* added = child.release();
        m_children.Add(added);
        added->Recalc();
    }
    m_frameOutline.Copy(m_points);
}
