/*
 * Joins an open polyline and a text box into one object, the box hanging on the line's last point.
 * Child 0 is the line and child 1 the text; m_pLine and m_pText point at those children, and most
 * methods do nothing while either is null. SetPoints and Read build the pair. Recalc then puts the
 * box at the line's end and brings handles, bounds and frame into step, so changes to either part
 * finish there. Drags go to the matching handle of the part concerned, while drawing and hit tests
 * combine both parts.
 */
#include "drawing/model/kvoLineText.h"

#include "drawing/model/kvoFillDraw.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoRecordWords.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The extreme points of an outline as a rectangle; FALSE for an empty one.
BOOL OutlineExtent(kvoGeometryData* outline, RECT* out)
{
    if (!outline || outline->GetCount() == 0)
        return FALSE;
    POINT l, t, r, b;
    outline->GetLeftPoint(&l);
    outline->GetTopPoint(&t);
    outline->GetRightPoint(&r);
    outline->GetBottomPoint(&b);
    *out = RECT{l.x, t.y, r.x, b.y};
    return TRUE;
}

// Callers start acc inverted (INT_MAX, INT_MIN), so the first rectangle merged replaces it
// completely.
void Widen(RECT& acc, const RECT& r)
{
    acc.left = std::min(acc.left, r.left);
    acc.top = std::min(acc.top, r.top);
    acc.right = std::max(acc.right, r.right);
    acc.bottom = std::max(acc.bottom, r.bottom);
}

void Offset(RECT* r, LONG dx, LONG dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

LONG Mid(LONG a, LONG b)
{
    // The sum is made in 64 bits so that two large coordinates cannot overflow. Halves are cut
    // towards zero: 0 and 5 give 2, -5 and 0 give -2.
    return LONG((int64_t(a) + b) / 2);
}

} // namespace

kvoLineText::kvoLineText()
{
    m_dwKind = KIND;
    m_nOption = 1;
    m_lineDraw.CopyFrom(kvoSolidLine);
}

kvoLineText::kvoLineText(const kvoLineText& other) : kvoGroup(other, CopyChildrenOnly{})
{
    m_dwKind = KIND;
    m_dwFlags = other.m_dwFlags;
    m_pViewport = other.m_pViewport;
    m_bTextGrabbed = other.m_bTextGrabbed;
    // The pointers must name this copy's own children, so they are fetched by position and not
    // taken from other.
    m_pLine = static_cast<kvoPolygon*>(GetChild(0));
    m_pText = static_cast<kvoText*>(GetChild(1));
    Recalc();
}

kvoLineText::~kvoLineText() = default;

kvoGraphicObject* kvoLineText::Clone()
{
    return new kvoLineText(*this);
}

// Takes ownership of text and deletes the old one. When nothing is replaced (null, no text yet, or
// the same object), the caller's pointer is left alone.
void kvoLineText::ReplaceText(kvoText* text)
{
    if (!text || !m_pText || text == m_pText)
        return;
    // The slot is looked up while the old text still exists. Reusing it keeps the text as child 1,
    // where the copy constructor expects it.
    const int at = IndexOfChild(m_pText);
    delete m_pText;
    text->SetFillDraw(nullptr);
    text->SetParent(this);
    SetAt(at, text);
    m_pText = text;
    Recalc();
}

// --- building ---------------------------------------------------------------------

BOOL kvoLineText::SetPoints(const POINT* points, int n, kvoViewport* owner, DWORD flags)
{
    // Making the frame resets a group's defaults, its fill among them; the
    // fill chosen for the box stays.
    kvoFillDraw* fill = m_pFillDraw;
    m_pFillDraw = nullptr;
    DeleteHandles();
    RemoveAllChildren();
    m_pLine = nullptr;
    m_pText = nullptr;
    const RECT empty{0, 0, 0, 0};
    SetRect(&empty, owner, flags);
    SetFillDraw(fill);
    m_lineDraw.CopyFrom(kvoSolidLine);
    m_pViewport = owner;
    SetFlags(flags);

    auto line = std::make_unique<kvoPolygon>(nullptr);
    // On failure the unique_ptr frees the line and both part pointers stay null, so Recalc,
    // drawing and the hit tests return early.
    if (!line->kvoGraphicObject::SetPoints(points, n, owner, flags))
        return FALSE;
    line->SetFlags(line->GetFlags() | KVO_OPEN);
    m_vertexHandles.DeleteAll();
    // The given points are only a fallback: the line's own handle positions replace them for as
    // many handles as it has.
    std::vector<POINT> at(points, points + n);
    for (int i = 0; i < std::min(n, line->GetVertexHandleCount()); ++i)
        at[size_t(i)] = line->GetVertexHandlePosition(i);
    m_vertexHandles.Defer(at.data(), n, m_pViewport, this, KVO_VERTEX_HANDLE);
    m_pLine = line.release();
    AddChild(m_pLine);

    // Only the size matters here, as PlaceTextRect moves the box to the line's end before the text
    // is made from it.
    RECT box{0, 0, 800, 100};
    PlaceTextRect(&box);
    kvoText* text = CreateDefaultText(&box, owner);
    text->SetFillDraw(nullptr);
    m_pText = text;
    AddChild(text);
    Recalc();
    return TRUE;
}

// Shifts box, without resizing it, so that the line's last point meets the middle of one side. The
// result is the frame handle index that Recalc leaves visible beside 3 and 7: 1 with the box left
// of the point, 5 with it to the right. Without a box or line points nothing moves and 5 is
// returned.
int kvoLineText::PlaceTextRect(RECT* box)
{
    if (!box || !m_pLine || m_pLine->GetPointCount() == 0)
        return 5;
    POINT p, left;
    m_pLine->GetPoint(&p, m_pLine->GetPointCount() - 1);
    m_pLine->GetLeftPoint(&left);
    const LONG mid = Mid(box->top, box->bottom);
    // A line ending at its leftmost point gets the box on its left, otherwise on its right. For an
    // end at (1000, 500) and an 800 by 100 box, that is x from 200 to 1000 or from 1000 to 1800,
    // with y from 450 to 550 either way.
    if (p.x == left.x && p.y == left.y) {
        Offset(box, p.x - box->right, p.y - mid);
        return 1;
    }
    Offset(box, p.x - box->left, p.y - mid);
    return 5;
}

void kvoLineText::Recalc()
{
    if (!m_pLine || !m_pText)
        return;
    m_pLine->Recalc();
    // The line's own handles are hidden because this object keeps a set of its own at the same
    // points.
    m_pLine->SetFrameHandleFlags(KVO_VISIBLE, false);
    m_pLine->SetVertexHandleFlags(KVO_VISIBLE, false);

    const int n = m_pLine->GetPointCount();
    // Tops up the handles after points were added. Going from 2 to 4 points, the handle for point
    // 2 takes the flags of handle 0, and that for point 3 those of handle 1.
    for (int i = 0; m_vertexHandles.GetCount() < n; ++i) {
        POINT p;
        m_pLine->GetPoint(&p, m_vertexHandles.GetCount());
        auto* h = new kvoHandle;
        h->Create(&p, m_pViewport, this, KVO_VERTEX_HANDLE);
        if (kvoHandle* like = GetVertexHandle(i))
            h->SetFlags(like->GetFlags());
        m_vertexHandles.Add(h);
    }
    for (int i = 0; i < std::min(n, m_vertexHandles.GetCount()); ++i) {
        POINT p;
        m_pLine->GetPoint(&p, i);
        m_vertexHandles.MoveHandleTo(i, &p);
        m_vertexHandles.SetParentAt(i, this);
    }

    m_pText->Recalc();
    RECT box;
    int side = 5;
    if (OutlineExtent(m_pText->GetOutline(), &box)) {
        // Only a copy of the extent is placed; the text is then moved by the distance between the
        // two centres. An outline of 0, 0, 800, 100 and a line ending rightwards at (1000, 500)
        // give centres (400, 50) and (1400, 500), a move of (1000, 450). Once the text is in place
        // the distance is zero and it stays put.
        const RECT before = box;
        side = PlaceTextRect(&box);
        const POINT target{Mid(box.left, box.right), Mid(box.top, box.bottom)};
        const POINT centre{Mid(before.left, before.right), Mid(before.top, before.bottom)};
        const SIZE d{target.x - centre.x, target.y - centre.y};
        if (d.cx || d.cy)
            m_pText->MoveBy(&d);
    }
    for (int j = 0; j < std::min(m_pText->GetFrameHandleCount(), m_frameHandles.GetCount()); ++j) {
        // Each handle is shown first and hidden again below unless it is 3, 7 or the side just
        // chosen, so a change of side leaves no stale handle visible.
        m_frameHandles.SetFlagBitsAt(j, KVO_VISIBLE, true);
        const POINT c = m_pText->GetFrameHandlePosition(j);
        m_frameHandles.MoveHandleTo(j, &c);
        if (j != 3 && j != 7 && j != side)
            m_frameHandles.SetFlagBitsAt(j, KVO_VISIBLE, false);
    }

    RECT bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    RECT r;
    if (OutlineExtent(m_pText->GetOutline(), &r))
        Widen(bounds, r);
    if (n > 0) {
        m_pLine->GetBoundRect(&r);
        Widen(bounds, r);
    }
    // Still inverted means that neither part had an extent; an empty rectangle at the origin
    // stands in.
    if (bounds.left > bounds.right)
        bounds = RECT{0, 0, 0, 0};
    const POINT corners[4] = {
        {bounds.left, bounds.top}, {bounds.left, bounds.bottom}, {bounds.right, bounds.bottom}, {bounds.right, bounds.top}};
    if (m_points.GetCount() < 4)
        m_points.SetPoints(corners, 4);
    for (int i = 0; i < 4; ++i)
        m_points.SetAt(i, &corners[i]);
    GetRotatedFrame(&m_frameOutline);
}

// --- drawing ------------------------------------------------------------------------

void kvoLineText::DrawTextPart(CDC* dc)
{
    if (kvoTextDraw* painter = m_pText->GetTextDraw())
        painter->Paint(dc, m_pText);
    m_pText->DrawLine(dc, m_pText->GetLineDraw());
}

void kvoLineText::DrawParts(CDC* dc)
{
    // The order is the stacking: line ends and line, then the box fill, then the text and its
    // border.
    m_pLine->DrawLineEnds(dc);
    m_pLine->DrawLine(dc, m_pLine->GetLineDraw());
    // The box is filled by the group, over the part of the line that runs
    // under it; a fill the text itself was given never shows.
    if (m_pFillDraw && m_pText->HasFlags(KVO_VISIBLE | KVO_LIVE))
        m_pFillDraw->Paint(dc, m_pText);
    DrawTextPart(dc);
}

void kvoLineText::OnDraw(CDC* dc)
{
    if (!dc || !IsShown() || !m_pLine || !m_pText)
        return;
    // The group's line attributes are the master copy. They overwrite the polyline's own at every
    // draw, so a change made only on the child does not last.
    m_pLine->GetLineDraw()->CopyFrom(m_lineDraw);
    if (m_dwFlags & KVO_SELECTED)
        for (int j : {3, 5, 7})
            if (kvoHandle* h = m_pText->GetFrameHandle(j))
                h->OnDraw(dc);
    DrawParts(dc);
}

void kvoLineText::OnDrawContent(CDC* dc)
{
    if (!dc || !IsShown() || !m_pLine || !m_pText)
        return;
    m_pLine->GetLineDraw()->CopyFrom(m_lineDraw);
    DrawParts(dc);
}

void kvoLineText::DrawFrame(CDC*, kvoLineDraw*) {}

// Draws both children with the attributes passed in, not with the stored ones that DrawParts uses.
void kvoLineText::DrawLine(CDC* dc, kvoLineDraw* line)
{
    for (kvoGraphicObject* child : m_children)
        if (child)
            child->DrawLine(dc, line);
}

// --- hits ---------------------------------------------------------------------------

kvoGraphicObject* kvoLineText::HitTest(const POINT* pt)
{
    if (!pt || !IsShown())
        return nullptr;
    // Named explicitly, so the kvoGraphicObject version runs even if kvoGroup has one of its own.
    return kvoGraphicObject::HitTest(pt);
}

BOOL kvoLineText::HitTestInside(int x, int y)
{
    if (!IsShown() || !m_pLine || !m_pText)
        return FALSE;
    // The line counts only on its stroke, the text box over its whole inside.
    return m_pLine->HitTestOutline(x, y) || m_pText->HitTestInside(x, y);
}

BOOL kvoLineText::HitTestOutline(int x, int y)
{
    if (!IsShown() || !m_pLine || !m_pText)
        return FALSE;
    return m_pLine->HitTestOutline(x, y) || m_pText->HitTestOutline(x, y);
}

BOOL kvoLineText::HitTestRect(const RECT* rc, int unused)
{
    if (!rc || !m_pLine || !m_pText)
        return FALSE;
    return m_pLine->HitTestRect(rc, unused) || m_pText->HitTestRect(rc, unused);
}

BOOL kvoLineText::GetFrameHandleBounds(RECT* out)
{
    RECT acc{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (kvoGraphicObject* child : m_children) {
        if (!child)
            continue;
        RECT r;
        // Kinds with the rectangle bit are measured by the extreme points of their outline and
        // skipped when it is empty; others give their bounding rectangle.
        if (child->GetKind() & KVO_KIND_RECT_BIT) {
            if (!OutlineExtent(child->GetOutline(), &r))
                continue;
        } else {
            child->GetBoundRect(&r);
        }
        Widen(acc, r);
    }
    *out = acc;
    return TRUE;
}

BOOL kvoLineText::CanEditMode(int)
{
    return TRUE;
}

// Only the disabled bit changes; it is cleared again by any other tool, and the remaining handle
// flags are kept.
void kvoLineText::SetToolMode(int toolId)
{
    // The vertex tool drags the line's points only.
    for (kvoHandle* h : m_frameHandles)
        if (h)
            h->SetFlags(toolId == KVO_TOOL_VERTEX ? h->GetFlags() | KVO_HANDLE_DISABLED
                                                  : h->GetFlags() & ~KVO_HANDLE_DISABLED);
}

// --- drags --------------------------------------------------------------------------

void kvoLineText::BeginTrack(int dragMode, kvoGraphicObject* handle)
{
    if (m_pLine && m_pText) {
        // The handle passed in belongs to this object. Its index finds the matching handle on the
        // line or the text, which does the actual tracking.
        const int v = IndexOfVertexHandle(handle);
        if (handle && v >= 0)
            m_pLine->BeginTrack(dragMode, m_pLine->GetVertexHandle(v));
        else
            m_pText->BeginTrack(dragMode, m_pText->GetFrameHandle(IndexOfFrameHandle(handle)));
        Recalc();
    }
    m_bFirstTrack = TRUE;
}

void kvoLineText::Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc)
{
    if (!prev || !cur || !m_pLine || !m_pText)
        return;
    const int v = IndexOfVertexHandle(handle);
    if (handle && v >= 0) {
        m_pLine->Track(prev, cur, keyFlags, m_pLine->GetVertexHandle(v), dc);
        // Moving a vertex may move the line's end or change which point is leftmost, so the box is
        // placed anew at each step.
        Recalc();
    } else {
        // A box drag works the other way round: the line's last point is adjusted to the box, and
        // Recalc waits for EndTrack.
        const int j = IndexOfFrameHandle(handle);
        m_pText->Track(prev, cur, keyFlags, m_pText->GetFrameHandle(j), dc);
        const int last = m_pLine->GetPointCount() - 1;
        if (last >= 0) {
            POINT p;
            m_pLine->GetPoint(&p, last);
            // The line's end stays at the middle of the box's side while its
            // top or bottom edge moves.
            if (j == 3 || j == 7)
                p.y -= (prev->y - cur->y) / 2;
            m_pLine->SetPoint(last, &p);
            if (kvoHandle* h = m_pLine->GetVertexHandle(last))
                h->MoveTo(&p, 1);
        }
    }
    m_bFirstTrack = FALSE;
}

void kvoLineText::EndTrack(int, kvoGraphicObject*)
{
    Recalc();
}

// --- record -------------------------------------------------------------------------

BOOL kvoLineText::Write(CFile* file, kvoFileHeader* header)
{
    return kvoGroup::Write(file, header);
}

// Removes the handle only. The line must lose its point as well, or the next Recalc sees too few
// handles and adds one.
void kvoLineText::RemoveVertexHandle(int i)
{
    if (i < 0 || i >= m_vertexHandles.GetCount())
        return;
    delete m_vertexHandles.GetAt(i);
    m_vertexHandles.RemoveAt(i);
}

// Needs m_pLine set, and a Recalc afterwards: the frame handles start at the origin and get their
// real places there.
void kvoLineText::RebuildHandles()
{
    m_pViewport = kvoObjectFactory::GetInstance()->GetOwnerViewport();
    // The line's own vertex handles, hidden, came with its record.
    const int n = m_pLine->GetPointCount();
    m_vertexHandles.DeleteAll();
    std::vector<POINT> at(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        m_pLine->GetPoint(&at[size_t(i)], i);
    m_vertexHandles.Defer(at.data(), n, m_pViewport, this, KVO_VERTEX_HANDLE);
    m_frameHandles.DeleteAll();
    const POINT origins[8] = {};
    m_frameHandles.Defer(origins, 8, m_pViewport, this, KVO_FRAME_HANDLE);
}

BOOL kvoLineText::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    // Nothing below may point at the parts of before once they are gone.
    RemoveAllChildren();
    // These stay null on every failure below, so a half-read object neither draws nor answers
    // hits.
    m_pLine = nullptr;
    m_pText = nullptr;
    try {
        if (!kvoGraphicObject::Read(file, header))
            return FALSE;
        // Exactly a polyline and a text; anything else is damage, found
        // before a part is made.
        if (ReadInt32(file) != 2)
            return FALSE;
        // The order is fixed, which is what makes the casts of child 0 and child 1 further down
        // valid.
        static constexpr DWORD kParts[2] = {kvoPolygon::KIND, KVO_KIND_TEXT};
        for (DWORD expected : kParts) {
            if (DWORD(ReadInt32(file)) != expected)
                return FALSE;
            // Held by the unique_ptr until its record is read in full, so a failed or throwing
            // read frees the part.
            std::unique_ptr<kvoGraphicObject> part(kvoObjectFactory::GetInstance()->CreateObjectOfKind(expected));
            if (!part || !part->Read(file, header))
                return FALSE;
            kvoGraphicObject* added = part.release();
            added->SetParent(this);
            m_children.Add(added);
            added->Recalc();
        }
    } catch (CException&) {
        // A file exception becomes the same FALSE as a damaged record.
        return FALSE;
    }
    GetRotatedFrame(&m_frameOutline);
    m_pLine = static_cast<kvoPolygon*>(GetChild(0));
    m_pText = static_cast<kvoText*>(GetChild(1));
    // The group paints the box fill, so one that came with the text's record is dropped.
    m_pText->SetFillDraw(nullptr);
    RebuildHandles();
    Recalc();
    return TRUE;
}

void kvoLineText::Serialize(CArchive& ar, kvoDocument* doc)
{
    // Goes straight to the kvoGraphicObject version, passing over kvoGroup's.
    kvoGraphicObject::Serialize(ar, doc);
}
