// Dragging a vertex, and turning an object by its centre handle. Both edit a
// working copy that the undo history put in the object's place; a gesture
// that ends without a change drops that copy again and records nothing.
#include "drawing/view/kvoSelectTool.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoView.h"

#include <cstdlib>

namespace {

// These two are compared with == as complete kinds, not tested as bits, so an object that merely
// shares some of the bits does not match.
constexpr DWORD kKindLineText = 0x40043;
constexpr DWORD kKindBalloon = 0x80005;

} // namespace

// --- vertex drag -----------------------------------------------------------------------------

BOOL kvoSelectTool::OpenVertexDrag(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return FALSE;
    const POINT p{x, y};
    m_ptStart = SnapPoint(nFlags, &p);
    kvoGraphicObject* hit = ObjectAt(x, y);
    if (!IsHandle(hit) || IsLocked(hit) || !hit->GetParent())
        return FALSE;
    kvoGraphicObject* source = hit->GetParent();
    const int v = source->IndexOfVertexHandle(hit);
    if (v < 0)
        return FALSE;
    kvoGraphicObject* copy = GetCareTaker().BeginModifyObject(source);
    if (!copy)
        return FALSE;
    m_pView->SetMouseCapture();
    m_pView->SetDragMode(KVO_DRAG_VERTEX);
    // Taken from the handle's centre, so the first Track covers the distance from the vertex
    // itself and not from the point where the mouse went down.
    hit->GetCenter(&m_ptPrev);
    m_pModifySource = source;
    m_pModifyCopy = copy;
    // The vertex index found on the source is used on the copy; from here on the handle belongs to
    // the copy and lives no longer than it does.
    m_pCurrentHandle = copy->GetVertexHandle(v);
    copy->BeginTrack(KVO_DRAG_VERTEX, m_pCurrentHandle);
    m_bFirstFeedback = TRUE;
    m_bVertexTracked = FALSE;
    return TRUE;
}

void kvoSelectTool::BeginVertexDrag(UINT nFlags, int x, int y)
{
    OpenVertexDrag(nFlags, x, y);
}

void kvoSelectTool::TrackVertex(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    const POINT p{x, y};
    m_ptCurrent = SnapPoint(nFlags, &p);
    // Alignment works on the point after snapping and can move it off the snapped position along
    // one axis.
    if (nFlags & MK_SHIFT)
        m_ptCurrent = ConstrainVertex(m_ptCurrent.x, m_ptCurrent.y);
    kvoGraphicObject* o = m_pCurrentHandle ? m_pCurrentHandle->GetParent() : nullptr;
    // Moves without the left button only keep the previous point up to date, so a later step does
    // not start from a stale position.
    if (!(nFlags & MK_LBUTTON) || !o) {
        m_ptPrev = m_ptCurrent;
        return;
    }
    // Vertices of a balloon other than number 0 follow the raw pointer; snapping and the Shift
    // alignment above are undone for them.
    if (o->GetKind() == kKindBalloon && o->IndexOfVertexHandle(m_pCurrentHandle) != 0)
        m_ptCurrent = p;
    // The first move on a polygon is swallowed. m_ptPrev is left alone, so the next Track makes up
    // the whole distance and nothing is lost.
    if (m_bFirstFeedback && (o->GetKind() & KVO_KIND_POLYGON_BIT) && !IsPage(o)) {
        m_bFirstFeedback = FALSE;
        return;
    }
    o->Track(&m_ptPrev, &m_ptCurrent, nFlags, m_pCurrentHandle, &dc);
    // A balloon's base point lands on the body's outline; the next step
    // starts where it landed.
    if (o->GetKind() == kKindBalloon && o->IndexOfVertexHandle(m_pCurrentHandle) > 0)
        m_pCurrentHandle->GetCenter(&m_ptCurrent);
    // Set only by a real displacement. EndVertexDrag reads it to choose between committing and
    // dropping the copy.
    if (m_ptCurrent.x != m_ptPrev.x || m_ptCurrent.y != m_ptPrev.y)
        m_bVertexTracked = TRUE;
    m_ptPrev = m_ptCurrent;
    m_pView->viewport()->update();
}

// Takes over the reference coordinate that lies closer, leaving the other free; a tie goes to x.
// The point (103, 250) against (100, 200) becomes (100, 250), because 3 is less than 50.
POINT kvoSelectTool::AlignToAxis(int x, int y, int rx, int ry)
{
    if (std::abs(rx - x) <= std::abs(ry - y))
        return POINT{rx, y};
    return POINT{x, ry};
}

// Lines the dragged vertex up with a neighbour, horizontally or vertically. For a leader line the
// count, flags and end points come from its inner line, while the handles come from the outer
// object.
POINT kvoSelectTool::ConstrainVertex(int x, int y)
{
    kvoGraphicObject* o = m_pCurrentHandle ? m_pCurrentHandle->GetParent() : nullptr;
    // Only polygons and leader lines align; other outlines keep the point
    // as it is.
    if (!o || (o->GetKind() != kvoPolygon::KIND && o->GetKind() != kKindLineText))
        return POINT{x, y};
    kvoGraphicObject* points = o;
    if (o->GetKind() == kKindLineText)
        points = static_cast<kvoLineText*>(o)->GetLine();
    if (!points)
        return POINT{x, y};
    const int n = points->GetPointCount();
    const int i = o->IndexOfVertexHandle(m_pCurrentHandle);
    if (n == 0 || i < 0)
        return POINT{x, y};
    // A single point has no neighbour, so it aligns with the place where the drag began.
    if (n == 1)
        return AlignToAxis(x, y, m_ptStart.x, m_ptStart.y);
    POINT a;
    // The two ends of an open outline have one neighbour each. Wrapping round, as is done below
    // for the other vertices, would align them with the far end.
    if (points->GetFlags() & KVO_OPEN) {
        if (i == 0) {
            points->GetPoint(&a, 1);
            return AlignToAxis(x, y, a.x, a.y);
        }
        if (i == n - 1) {
            points->GetPoint(&a, n - 2);
            return AlignToAxis(x, y, a.x, a.y);
        }
    }
    kvoHandle* prevHandle = o->GetVertexHandle(i == 0 ? n - 1 : i - 1);
    kvoHandle* nextHandle = o->GetVertexHandle(i == n - 1 ? 0 : i + 1);
    if (!prevHandle || !nextHandle)
        return POINT{x, y};
    POINT prev, next;
    prevHandle->GetCenter(&prev);
    nextHandle->GetCenter(&next);
    const int d[4] = {std::abs(next.x - x), std::abs(next.y - y), std::abs(prev.x - x), std::abs(prev.y - y)};
    // Looks for the one distance that is strictly smaller than the other three and changes that
    // coordinate alone. For the point (103, 208) with next (100, 300) and prev (200, 200) the
    // distances are 3, 92, 97 and 8, giving (100, 208). If the smallest occurs twice, the point
    // stays as it is.
    for (int k = 0; k < 4; ++k) {
        bool strict = true;
        for (int j = 0; j < 4; ++j)
            if (j != k && d[j] <= d[k])
                strict = false;
        if (!strict)
            continue;
        switch (k) {
        case 0: return POINT{next.x, y};
        case 1: return POINT{x, next.y};
        case 2: return POINT{prev.x, y};
        default: return POINT{x, prev.y};
        }
    }
    return POINT{x, y};
}

// Finishes the drag on the object itself and leaves the history to the caller. Polygons and leader
// lines get the exact point written back, balloons only a recalculation, and other objects just
// the end of tracking.
void kvoSelectTool::DropVertex(kvoHandle* h, const POINT& at, BOOL fillClosed)
{
    kvoGraphicObject* o = h ? h->GetParent() : nullptr;
    if (!o)
        return;
    const int n = o->GetVertexHandleCount();
    const int i = o->IndexOfVertexHandle(h);
    if (i >= 0 && (o->GetKind() == kvoPolygon::KIND || o->GetKind() == kKindLineText)) {
        // More than three vertices are needed because closing removes one: four leave a triangle,
        // three would leave a mere line.
        if (n > 3 && (i == 0 || i == n - 1) && o->GetKind() == kvoPolygon::KIND) {
            RECT a, b;
            o->GetVertexHandle(0)->GetBoundRect(&a);
            o->GetVertexHandle(n - 1)->GetBoundRect(&b);
            const BOOL meet = std::max(a.left, b.left) < std::min(a.right, b.right) &&
                              std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
            // The end handles overlap, so the open outline becomes closed. The last vertex would
            // double the first and is removed.
            if (meet && (o->GetFlags() & KVO_OPEN)) {
                o->SetFlags(o->GetFlags() & ~KVO_OPEN);
                static_cast<kvoPolygon*>(o)->RemoveVertex(n - 1);
                if (fillClosed) {
                    o->SetFlags(o->GetFlags() | KVO_DRAW_FILL);
                    o->SetFillDraw(nullptr);
                }
            }
        }
        o->EndTrack(0, nullptr);
        // EndTrack comes first so that this point has the last word. The bounds check matters
        // after closing: if the last of 5 vertices was dragged, i is 4 and only 4 points remain,
        // so there is nothing left to set.
        if (i < o->GetPointCount() && o->GetKind() == kvoPolygon::KIND)
            o->SetPoint(i, &at);
        if (o->GetKind() == kKindLineText)
            if (kvoPolygon* line = static_cast<kvoLineText*>(o)->GetLine(); line && i < line->GetPointCount()) {
                line->SetPoint(i, &at);
                // The inner line is recalculated before the outer object, which is recalculated
                // next.
                line->Recalc();
            }
        o->Recalc();
    } else if (i >= 0 && o->GetKind() == kKindBalloon) {
        o->EndTrack(0, nullptr);
        o->Recalc();
    } else
        o->EndTrack(0, nullptr);
}

// Closes the step that BeginModifyObject opened and forgets both objects; used by the vertex drag
// and the rotation alike.
void kvoSelectTool::CommitModify()
{
    GetCareTaker().EndModify();
    m_pModifyCopy = nullptr;
    m_pModifySource = nullptr;
    if (m_pView)
        m_pView->SetModifiedFlag(TRUE);
}

void kvoSelectTool::EndVertexDrag(UINT, int x, int y)
{
    if (!m_pView)
        return;
    m_ptCurrent = POINT{x, y};
    kvoHandle* h = m_pCurrentHandle;
    if (h && h->GetParent()) {
        POINT c;
        h->GetCenter(&c);
        // The vertex ends at the centre of its handle, where tracking left it, and not at the
        // release point, which was neither snapped nor aligned. The centre is copied first because
        // DropVertex may remove the vertex.
        DropVertex(h, c, FALSE);
        if (m_bVertexTracked)
            CommitModify();
        else
            AbandonModify(); // a click on a vertex changes nothing
        // Cleared in both cases, since the handle belongs to the copy and AbandonModify drops
        // that.
        m_pCurrentHandle = nullptr;
        m_pView->Redraw();
    }
    FinishGesture();
}

// --- rotation by the centre handle ------------------------------------------------------------

BOOL kvoSelectTool::OpenRotation(kvoGraphicObject* source, kvoHandle* handle)
{
    kvoGraphicObject* copy = m_pView && source ? GetCareTaker().BeginModifyObject(source) : nullptr;
    if (!copy)
        return FALSE;
    m_pView->SetDragMode(KVO_DRAG_ROTATE);
    m_pView->SetMouseCapture();
    m_pModifySource = source;
    m_pModifyCopy = copy;
    m_pRotateObject = copy;
    m_pCurrentHandle = handle ? handle : copy->GetCenterHandle();
    copy->SetFlags(copy->GetFlags() & ~KVO_VISIBLE);
    m_bFirstFeedback = TRUE;
    return TRUE;
}

// Returns the angle shown, or 0 if nothing was drawn. Each move starts from a fresh clone of the
// unturned copy, so rounding does not add up over a long drag.
int kvoSelectTool::TrackRotation(UINT nFlags, int x, int y, int step)
{
    m_ptCurrent = POINT{x, y};
    int shown = 0;
    if (m_pView && m_pRotateObject && (nFlags & MK_LBUTTON)) {
        CClientDC dc(m_pView->GetWindowSurface());
        m_pView->OnPrepareDC(&dc);
        POINT centre;
        m_pRotateObject->GetCenter(&centre);
        // The line to the pointer is drawn with m_ptPrev, which must therefore still hold the
        // point of the previous move; it is updated at the very end.
        if (m_pRotateFeedback) {
            m_pRotateFeedback->DrawLine(&dc, &kvoFeedbackLine);
            kvoFeedbackSolidLine.DrawLine(&dc, &centre, &m_ptPrev);
            delete m_pRotateFeedback;
            m_pRotateFeedback = nullptr;
        }
        kvoGraphicObject* o = m_pCurrentHandle && m_pCurrentHandle->GetParent() ? m_pCurrentHandle->GetParent()
                                                                                : m_pRotateObject;
        m_pRotateFeedback = o->Clone();
        m_pRotateFeedback->SetFlags(m_pRotateFeedback->GetFlags() | KVO_VISIBLE);
        if (m_bFirstFeedback) {
            // Fixed once per gesture so that the object does not jump to the pointer's angle. An
            // object at 30 degrees seized at 100 gives an offset of 70; with the pointer at 145, n
            // is 75, the old angle plus the 45 turned.
            m_dRotateOffset = kvoLibrary::GetLineAngle(centre, m_ptStart) - m_pRotateObject->GetRotationAngle();
            m_bFirstFeedback = FALSE;
        }
        POINT fc;
        m_pRotateFeedback->GetCenter(&fc);
        int n = TruncToInt(kvoLibrary::GetLineAngle(fc, m_ptCurrent) - m_dRotateOffset);
        if (step > 1) {
            // Brings the angle into 0 to 359 before cutting it to the step, because % on a
            // negative number would round the other way. With a step of 15, -50 becomes 310 and
            // then 300.
            n = ((n + 720) % 360 + 360) % 360;
            n -= n % step;
        }
        shown = n;
        m_pRotateFeedback->Rotate(n);
        m_pRotateFeedback->DrawLine(&dc, &kvoFeedbackLine);
        kvoFeedbackSolidLine.DrawLine(&dc, &centre, &m_ptCurrent);
        m_pView->viewport()->update();
    }
    m_ptPrev = m_ptCurrent;
    return shown;
}

BOOL kvoSelectTool::CloseRotation()
{
    BOOL committed = FALSE;
    // A feedback clone exists only if some move was tracked with the button down, so its presence
    // tells a turn from a click. Its angle, cut to whole degrees, is given to the copy before the
    // clone is deleted.
    if (m_pCurrentHandle && m_pRotateFeedback && m_pRotateObject) {
        m_pRotateFeedback->SetFlags(m_pRotateFeedback->GetFlags() & ~KVO_VISIBLE);
        m_pRotateObject->SetFlags(m_pRotateObject->GetFlags() | KVO_VISIBLE);
        m_pRotateObject->Rotate(TruncToInt(m_pRotateFeedback->GetRotationAngle()));
        delete m_pRotateFeedback;
        m_pRotateFeedback = nullptr;
        CommitModify();
        committed = TRUE;
    } else
        // Released without a turn: the hidden copy goes and no step stays open.
        AbandonModify();
    m_pRotateObject = nullptr;
    m_pCurrentHandle = nullptr;
    m_dRotateOffset = 0.0;
    return committed;
}

void kvoSelectTool::BeginRotate(UINT, int x, int y)
{
    if (!m_pView)
        return;
    // All three points start at the press, as TrackRotation later measures its offset from
    // m_ptStart.
    m_ptStart = m_ptPrev = m_ptCurrent = POINT{x, y};
    kvoGraphicObject* hit = ObjectAt(x, y);
    if (!IsHandle(hit) || !(hit->GetKind() & KVO_CENTER_HANDLE) || !hit->GetParent())
        return;
    kvoGraphicObject* source = hit->GetParent();
    // The handle must be the one its parent names as its centre handle; the kind bit alone is not
    // enough.
    if (source->GetCenterHandle() != hit)
        return;
    OpenRotation(source, nullptr);
}

void kvoSelectTool::TrackRotate(UINT nFlags, int x, int y)
{
    TrackRotation(nFlags, x, y, 1);
}

// The release point does not turn the object any further; the angle of the last tracked move is
// what gets committed.
void kvoSelectTool::EndRotate(UINT, int x, int y)
{
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    CloseRotation();
    FinishGesture();
    m_pView->Redraw();
}
