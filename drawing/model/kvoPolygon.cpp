/*
 * Implements an outline of freely placed vertices, open or closed, that can be painted, edited by
 * vertex, resized by its frame and stored. Points, point types and vertex handles are parallel
 * lists sharing one index, and Recalc puts the handles back on the points after a change. A drag
 * runs from BeginTrack, which records the starting bounds, through repeated Track calls, which
 * change the points at once and redraw the feedback lines, to EndTrack. Corner drags depend on the
 * recorded bounds, while edge drags work from the current ones.
 */
#include "drawing/model/kvoPolygon.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/io/CFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr UINT kShift = 0x4; // MK_SHIFT
constexpr COLORREF kFeedbackGrey = 0xA6A6A6;

// Adds in 64 bits because the sum of two LONG values can overflow. The half is cut toward zero, so
// -3 and 0 give -1.
LONG Mid(LONG a, LONG b)
{
    return LONG((int64_t(a) + b) / 2);
}

void Normalize(RECT* r)
{
    if (r->left > r->right)
        std::swap(r->left, r->right);
    if (r->top > r->bottom)
        std::swap(r->top, r->bottom);
}

void SetShown(kvoHandle* h, bool shown)
{
    if (h)
        h->SetFlags(shown ? h->GetFlags() | KVO_VISIBLE : h->GetFlags() & ~KVO_VISIBLE);
}

} // namespace

kvoPolygon::kvoPolygon(kvoViewport* owner)
    : kvoGraphicObject(nullptr, 0, owner, 0x301),
      m_lastLineEnd(kvoDrawLineEnd::FindLineEndRecord(0)),
      m_firstLineEnd(kvoDrawLineEnd::FindLineEndRecord(0))
{
    // The base sets nothing up for an empty point list.
    m_pViewport = owner;
    m_dwFlags = 0x301;
    m_pParent = nullptr;
    m_dwKind = KIND;
}

kvoPolygon::kvoPolygon(const kvoPolygon& other)
    : kvoGraphicObject(nullptr, 0, nullptr, 0), m_lastLineEnd(other.m_lastLineEnd), m_firstLineEnd(other.m_firstLineEnd)
{
    // The base starts out empty and is filled by CopyFrom. The kind is set afterwards, so the copy
    // carries this class's kind whatever the source held.
    CopyFrom(other);
    m_dwKind = KIND;
}

kvoPolygon::~kvoPolygon() = default;

// One or two points cannot enclose an area, so they count as open even when the flag is clear.
BOOL kvoPolygon::IsOpen() const
{
    return (m_dwFlags & KVO_OPEN) || m_points.GetCount() < 3;
}

// --- vertices --------------------------------------------------------------------

void kvoPolygon::AddVertex(const POINT* p, int pointType)
{
    if (!p)
        return;
    // The point, its type and its handle are appended together, so that index i means the same
    // vertex in all three lists; TrackVertex and Recalc rely on this.
    m_points.Add(p);
    m_pointTypes.push_back(pointType);
    auto* h = new kvoHandle;
    h->Create(p, m_pViewport, this, KVO_VERTEX_HANDLE);
    m_vertexHandles.Add(h);
    Recalc();
}

void kvoPolygon::RemoveVertex(int i)
{
    if (i < 0 || i >= m_points.GetCount())
        return;
    m_points.RemoveAt(i);
    // Types and handles are checked against their own counts, since either list may be shorter
    // than the point list.
    if (i < int(m_pointTypes.size()))
        m_pointTypes.erase(m_pointTypes.begin() + i);
    if (i < m_vertexHandles.GetCount()) {
        // The polygon deletes the handle itself and removes its slot at once, so no dangling
        // pointer stays in the list.
        delete m_vertexHandles.GetAt(i);
        m_vertexHandles.RemoveAt(i);
    }
    Recalc();
}

void kvoPolygon::InsertVertex(int after, const POINT* p, int pointType)
{
    if (!p)
        return;
    const int n = m_points.GetCount();
    // The new vertex gets index at, clamped to the list. With 4 points, after = 1 gives 2, after =
    // -1 gives 0 (the front), and after = 9 gives 4 (the end). The point list is passed at - 1,
    // the index of the vertex before the new one, whereas the types and handles take at itself.
    const int at = std::clamp(after + 1, 0, n);
    m_points.InsertAt(at - 1, p);
    m_pointTypes.insert(m_pointTypes.begin() + std::min<size_t>(size_t(at), m_pointTypes.size()), pointType);
    auto* h = new kvoHandle;
    h->Create(p, m_pViewport, this, KVO_VERTEX_HANDLE);
    m_vertexHandles.InsertAt(std::min(at, m_vertexHandles.GetCount()), h);
    Recalc();
}

// --- drawing ---------------------------------------------------------------------

void kvoPolygon::DrawLineEnds(CDC* dc)
{
    // Each line end checks for itself that the outline is open with two points.
    m_lastLineEnd.Draw(dc, this, FALSE);
    m_firstLineEnd.Draw(dc, this, TRUE);
}

// The fill goes first so that the outline and its ends lie on top of it. It needs a painter, a
// closed outline and the fill flag together.
void kvoPolygon::DrawBody(CDC* dc)
{
    if (m_pFillDraw && !(m_dwFlags & KVO_OPEN) && (m_dwFlags & KVO_DRAW_FILL))
        kvoGraphicObject::DrawFill(dc, m_pFillDraw);
    DrawLineEnds(dc);
    DrawLine(dc, &m_lineDraw);
}

void kvoPolygon::OnDraw(CDC* dc)
{
    if (!dc || !IsShown())
        return;
    // The handle set shown follows the active tool at every paint.
    if (m_pViewport && m_pViewport->m_pOwnerView)
        if (const int tool = m_pViewport->m_pOwnerView->GetCurrentToolId())
            SetToolMode(tool);
    DrawBody(dc);
    const bool selected = (m_dwFlags & KVO_SELECTED) != 0;
    if (selected && FrameHandlesShown())
        DrawFrame(dc, &kvoFeedbackLine);
    if (selected && !dc->IsPrinting())
        DrawHandle(dc);
}

// Paints the body alone: no selection frame, no handles and no change of the handle set by the
// active tool.
void kvoPolygon::OnDrawContent(CDC* dc)
{
    if (dc && IsShown())
        DrawBody(dc);
}

void kvoPolygon::DrawLine(CDC* dc, kvoLineDraw* line)
{
    if (line)
        line->DrawObject(dc, this);
}

void kvoPolygon::DrawFrame(CDC* dc, kvoLineDraw* line)
{
    // These tests repeat part of what OnDraw checks because DrawResizeFeedback calls in without
    // checking anything.
    if (!line || !(m_dwFlags & KVO_SELECTED) || !FrameHandlesShown() || m_points.GetCount() == 0)
        return;
    kvoGeometryData frame;
    m_points.GetFrame(&frame);
    line->DrawPolyline(dc, &frame, FALSE);
}

kvoGraphicObject* kvoPolygon::HitTest(const POINT* pt)
{
    if (!pt || !IsShown())
        return nullptr;
    return kvoGraphicObject::HitTest(pt);
}

kvoGraphicObject* kvoPolygon::Clone()
{
    return new kvoPolygon(*this);
}

// --- handles -----------------------------------------------------------------------

void kvoPolygon::SetToolMode(int toolId)
{
    const bool vertexTool = toolId == KVO_TOOL_VERTEX || toolId == KVO_TOOL_ROTATE || toolId == KVO_TOOL_INSERT_VERTEX;
    // A straight line always shows its end points, never its frame.
    const bool showVertices = vertexTool || m_points.GetCount() == 2;
    // Vertex and frame handles are shown in turn, never both by this method. The first handle
    // stands for its whole list, and the flags are written only when they differ from the wanted
    // state, as this runs at every paint.
    if (m_vertexHandles.GetCount() > 0 && bool(m_vertexHandles.GetFlagsAt(0) & KVO_VISIBLE) != showVertices)
        m_vertexHandles.SetFlagBits(KVO_VISIBLE, showVertices);
    if (m_frameHandles.GetCount() > 0 && bool(m_frameHandles.GetFlagsAt(0) & KVO_VISIBLE) == showVertices)
        m_frameHandles.SetFlagBits(KVO_VISIBLE, !showVertices);
}

// Moves existing handles and neither creates nor deletes any. The smaller count limits each loop,
// so lists of different length are tolerated, and an outline without points leaves the handles
// where they are.
void kvoPolygon::Recalc()
{
    if (m_points.GetCount() == 0)
        return;
    kvoGeometryData frame;
    m_points.GetFrame(&frame);
    const int nv = std::min(m_vertexHandles.GetCount(), m_points.GetCount());
    for (int i = 0; i < nv; ++i)
        m_vertexHandles.MoveHandleTo(i, &m_points.GetAt(i));
    const int nf = std::min(m_frameHandles.GetCount(), frame.GetCount());
    for (int i = 0; i < nf; ++i)
        m_frameHandles.MoveHandleTo(i, &frame.GetAt(i));
}

// --- resizing ------------------------------------------------------------------------

void kvoPolygon::ResizeTopEdge(int dy)
{
    if (m_points.GetCount() == 0)
        return;
    RECT b;
    m_points.GetBoundRect(&b);
    // Moving the top edge down makes the outline lower, so dy is taken off the height. From top
    // 100 and bottom 300, dy = 50 gives 150 and a factor of 0.75. A result under 10 is ignored,
    // which also keeps the outline from turning over.
    const int64_t h = int64_t(b.bottom) - (int64_t(b.top) + dy);
    // A flat outline has no height to scale.
    if (h < 10 || b.bottom == b.top)
        return;
    m_points.Scale(1.0, double(h) / double(int64_t(b.bottom) - b.top));
    // Scaling can shift the outline as well, so the bounds are measured again and the bottom edge
    // is moved back to its old place. If it came out at 225 instead of 300, everything moves by
    // 75.
    RECT nb;
    m_points.GetBoundRect(&nb);
    const SIZE d{0, b.bottom - nb.bottom};
    kvoGraphicObject::MoveBy(&d);
    Recalc();
}

void kvoPolygon::ResizeBottomEdge(int dy)
{
    if (m_points.GetCount() == 0)
        return;
    RECT b;
    m_points.GetBoundRect(&b);
    // Here a positive dy adds to the height, and the top edge is the one held in place.
    const int64_t h = int64_t(b.bottom) + dy - b.top;
    if (h < 10 || b.bottom == b.top)
        return;
    m_points.Scale(1.0, double(h) / double(int64_t(b.bottom) - b.top));
    RECT nb;
    m_points.GetBoundRect(&nb);
    const SIZE d{0, b.top - nb.top};
    kvoGraphicObject::MoveBy(&d);
    Recalc();
}

void kvoPolygon::ResizeLeftEdge(int dx)
{
    if (m_points.GetCount() == 0)
        return;
    RECT b;
    m_points.GetBoundRect(&b);
    // The horizontal twin of ResizeTopEdge: a positive dx narrows the outline and the right edge
    // stays put.
    const int64_t w = int64_t(b.right) - (int64_t(b.left) + dx);
    if (w < 10 || b.right == b.left)
        return;
    m_points.Scale(double(w) / double(int64_t(b.right) - b.left), 1.0);
    RECT nb;
    m_points.GetBoundRect(&nb);
    const SIZE d{b.right - nb.right, 0};
    kvoGraphicObject::MoveBy(&d);
    Recalc();
}

void kvoPolygon::ResizeRightEdge(int dx)
{
    if (m_points.GetCount() == 0)
        return;
    RECT b;
    m_points.GetBoundRect(&b);
    // A positive dx widens the outline and the left edge stays put.
    const int64_t w = int64_t(b.right) + dx - b.left;
    if (w < 10 || b.right == b.left)
        return;
    m_points.Scale(double(w) / double(int64_t(b.right) - b.left), 1.0);
    RECT nb;
    m_points.GetBoundRect(&nb);
    const SIZE d{b.left - nb.left, 0};
    kvoGraphicObject::MoveBy(&d);
    Recalc();
}

// Scales the points about the origin and then moves the result onto the target. Bounds of 100 to
// 300 and a target of 200 to 300 give a factor of 0.5, so the points span 50 to 150 and are moved
// by 150. Measuring after the scaling makes the left and top edges land exactly, though truncation
// may leave the size slightly off. An outline without width or height is left alone, as it would
// mean dividing by zero.
void kvoPolygon::FitToRect(const RECT* target)
{
    if (!target || m_points.GetCount() == 0)
        return;
    RECT b;
    m_points.GetBoundRect(&b);
    const int64_t bw = int64_t(b.right) - b.left, bh = int64_t(b.bottom) - b.top;
    if (bw == 0 || bh == 0)
        return;
    const double sx = double(int64_t(target->right) - target->left) / double(bw);
    const double sy = double(int64_t(target->bottom) - target->top) / double(bh);
    for (int i = 0; i < m_points.GetCount(); ++i) {
        POINT& p = m_points.GetAt(i);
        p = POINT{TruncToInt(p.x * sx), TruncToInt(p.y * sy)};
        if (kvoHandle* h = GetVertexHandle(i))
            h->MoveTo(&p, 1);
    }
    m_points.GetBoundRect(&b);
    const SIZE d{target->left - b.left, target->top - b.top};
    kvoGraphicObject::MoveBy(&d);
    Recalc();
}

// --- the drag ---------------------------------------------------------------------

void kvoPolygon::BeginTrack(int dragMode, kvoGraphicObject* handle)
{
    if (handle)
        handle->GetCenter(&m_dragHandleStart);
    RECT b{0, 0, 0, 0};
    if (m_points.GetCount() > 0)
        m_points.GetBoundRect(&b);
    const double w = double(int64_t(b.right) - b.left);
    // Height over width at the start of the drag; 0 stands for no usable ratio and makes
    // ResizeCorner do nothing.
    m_dDragRatio = w != 0.0 ? double(int64_t(b.bottom) - b.top) / w : 0.0;
    m_vertexDrag[0] = 0;
    if (dragMode >= 3 && dragMode <= 7) {
        m_points.GetFrame(&m_dragOutline);
        // ResizeCorner reads these four as left, top, right and bottom. They stay fixed during the
        // drag, so each step is measured from the starting rectangle and not from the previous
        // step.
        m_vertexDrag[1] = b.left;
        m_vertexDrag[2] = b.top;
        m_vertexDrag[3] = b.right;
        m_vertexDrag[4] = b.bottom;
    }
    m_bFirstTrack = TRUE;
}

void kvoPolygon::EndTrack(int, kvoGraphicObject*)
{
    m_bFirstTrack = FALSE;
    // Track has already changed the points, so only the handles need to be brought into line.
    Recalc();
}

void kvoPolygon::TrackVertex(int i, const POINT* prev, const POINT* cur, CDC* dc)
{
    const int dx = cur->x - prev->x, dy = cur->y - prev->y;
    if (dx == 0 && dy == 0)
        return;
    const int n = m_points.GetCount();
    if (i >= n)
        return;
    m_vertexHandles.GetAt(i)->MoveTo(cur, 1);
    // The point moves by the mouse distance while its handle goes to the mouse position itself.
    POINT& p = m_points.GetAt(i);
    p.x += dx;
    p.y += dy;
    // Neighbours wrap around: with 4 points, vertex 0 lies between 3 and 1. In an open outline the
    // wrapped segment does not exist, so the first vertex has none before it and the last has none
    // after it.
    const POINT before = m_points.GetAt(i == 0 ? n - 1 : i - 1);
    const POINT after = m_points.GetAt(i == n - 1 ? 0 : i + 1);
    const bool open = (m_dwFlags & KVO_OPEN) != 0;
    const bool withAfter = !(open && i == n - 1);
    const bool withBefore = !(open && i == 0);
    auto segments = [&](const POINT* end) {
        if (!dc)
            return;
        if (withAfter)
            kvoFeedbackLine.DrawLine(dc, &after, end);
        if (withBefore)
            kvoFeedbackLine.DrawLine(dc, &before, end);
    };
    // Draws the previous step's segments once more to take them off, which the first step has no
    // need of. This works only if prev is the cur of the preceding call, as the lines must match
    // exactly.
    if (!m_bFirstTrack)
        segments(prev);
    segments(cur);
    m_bFirstTrack = FALSE;
}

void kvoPolygon::DrawResizeFeedback(CDC* dc)
{
    if (!dc)
        return;
    kvoFeedbackLine.SetColor(kFeedbackGrey);
    DrawLine(dc, &kvoFeedbackLine);
    // The feedback line is shared with OnDraw and TrackVertex, so its colour goes back to 0 before
    // the frame is drawn.
    kvoFeedbackLine.SetColor(0);
    DrawFrame(dc, &kvoFeedbackLine);
}

// Resizes from one corner in the starting proportions while the opposite corner stays fixed.
// Corners are numbered 0 top left, 2 bottom left, 4 bottom right and 6 top right; the odd numbers
// between them are edges and return without a change.
void kvoPolygon::ResizeCorner(int k, const POINT* cur)
{
    const LONG L0 = m_vertexDrag[1], T0 = m_vertexDrag[2], R0 = m_vertexDrag[3], B0 = m_vertexDrag[4];
    const double q = m_dDragRatio;
    // A flat or zero-width start has no ratio to keep.
    if (!std::isfinite(q) || q == 0.0)
        return;
    int64_t w1 = 0, v = 0;
    switch (k) {
    case 0: w1 = int64_t(cur->x) - R0, v = int64_t(cur->y) - B0; break;
    case 2: w1 = int64_t(R0) - cur->x, v = int64_t(cur->y) - T0; break;
    case 4: w1 = int64_t(cur->x) - L0, v = int64_t(cur->y) - T0; break;
    case 6: w1 = int64_t(cur->x) - L0, v = int64_t(B0) - cur->y; break;
    default: return;
    }
    // Of the widths implied by the horizontal and the vertical mouse position, the larger one
    // wins. Starting from 200 x 100 at the origin, the ratio is 0.5; dragging corner 4 to (300,
    // 180) gives w1 = 300 and w2 = 360, so the result is 360 x 180. With (300, 120), w2 is 240 and
    // the result is 300 x 150. Corner 0 measures in negative numbers, so there the smaller value
    // is the larger size.
    const int64_t w2 = TruncToInt(double(v) / q);
    const bool takeVertical = k == 0 ? w2 <= w1 : w2 >= w1;
    int64_t w = w1, h = TruncToInt(double(w1) * q);
    if (takeVertical)
        w = w2, h = v;
    // The sums are made in 64 bits and limited here to what a RECT can hold.
    auto clamp = [](int64_t x) { return LONG(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); };
    RECT r{};
    switch (k) {
    case 0:
        r = RECT{clamp(R0 + w), clamp(B0 + h), R0, B0};
        Normalize(&r);
        break;
    case 2:
        r = RECT{clamp(R0 - w), T0, R0, clamp(T0 + h)};
        Normalize(&r);
        break;
    case 4:
        r = RECT{L0, T0, clamp(L0 + w), clamp(T0 + h)};
        break;
    case 6:
        r = RECT{L0, clamp(B0 - h), clamp(L0 + w), B0};
        break;
    }
    FitToRect(&r);
}

void kvoPolygon::Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc)
{
    if (!prev || !cur)
        return;
    const int vi = IndexOfVertexHandle(handle);
    if (handle && vi >= 0) {
        TrackVertex(vi, prev, cur, dc);
        return;
    }
    const int dx = cur->x - prev->x, dy = cur->y - prev->y;
    if (dx == 0 && dy == 0)
        return;
    // Must run before the points change, because it retraces the outline and frame as the last
    // step drew them.
    if (!m_bFirstTrack)
        DrawResizeFeedback(dc);
    const int k = handle ? IndexOfFrameHandle(handle) : -1;
    const bool shift = (keyFlags & kShift) != 0;
    switch (k) {
    case 0:
        // With Shift the two edges move independently; without it the corner keeps the starting
        // proportions.
        if (shift) {
            ResizeLeftEdge(dx);
            ResizeTopEdge(dy);
        } else {
            ResizeCorner(0, cur);
        }
        break;
    case 1: ResizeLeftEdge(dx); break;
    case 2:
        if (shift) {
            ResizeLeftEdge(dx);
            ResizeBottomEdge(dy);
        } else {
            ResizeCorner(2, cur);
        }
        break;
    case 3: ResizeBottomEdge(dy); break;
    case 4:
        if (shift) {
            ResizeRightEdge(dx);
            ResizeBottomEdge(dy);
        } else {
            ResizeCorner(4, cur);
        }
        break;
    case 5: ResizeRightEdge(dx); break;
    case 6:
        if (shift) {
            ResizeRightEdge(dx);
            ResizeTopEdge(dy);
        } else {
            ResizeCorner(6, cur);
        }
        break;
    case 7: ResizeTopEdge(dy); break;
    default: break;
    }
    DrawResizeFeedback(dc);
    m_bFirstTrack = FALSE;
}

// --- record -----------------------------------------------------------------------

BOOL kvoPolygon::Write(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    try {
        if (!kvoGraphicObject::Write(file, header))
            return FALSE;
        // Read takes the line ends in this same order, first and then last, directly after the
        // base record.
        return m_firstLineEnd.Write(file) && m_lastLineEnd.Write(file);
    } catch (CException&) {
        return FALSE;
    }
}

BOOL kvoPolygon::Read(CFile* file, kvoFileHeader* header)
{
    if (!file)
        return FALSE;
    const BOOL ok = kvoGraphicObject::Read(file, header);
    try {
        if (!m_firstLineEnd.Read(file, header) || !m_lastLineEnd.Read(file, header))
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    // The old handles belong to the points held before the read, so both sets are rebuilt from the
    // new ones.
    m_vertexHandles.DeleteAll();
    m_vertexHandles.Defer(m_points.GetData(), m_points.GetCount(), m_pViewport, this, KVO_VERTEX_HANDLE);
    // The vertex handles start hidden; SetToolMode picks the set to show at the next paint with an
    // active tool.
    m_vertexHandles.SetFlagBits(KVO_VISIBLE, false);
    m_frameHandles.DeleteAll();
    // Cleared first, so a polygon read without points ends up with no centre handle.
    SetCenterHandle(nullptr);
    if (m_points.GetCount() > 0) {
        kvoGeometryData frame;
        m_points.GetFrame(&frame);
        m_frameHandles.Defer(frame.GetData(), frame.GetCount(), m_pViewport, this, KVO_FRAME_HANDLE);
        RECT b;
        m_points.GetBoundRect(&b);
        const POINT c{Mid(b.left, b.right), Mid(b.top, b.bottom)};
        auto* centre = new kvoHandle;
        centre->Create(&c, m_pViewport, this, KVO_CENTER_HANDLE);
        SetShown(centre, false);
        SetCenterHandle(centre);
    }
    return ok;
}
