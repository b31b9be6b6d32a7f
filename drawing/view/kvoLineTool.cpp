/*
 * Turns a press, drag and release into a two-point line that becomes one undo step. The press
 * picks the gesture from what lies under the pointer, and the view's drag mode carries that choice
 * to the move and release handlers. A new line is on the page from the press on, but m_pLine owns
 * it until FinishLine records it; a line given up before that goes through DiscardLine. A vertex
 * drag instead edits the clone of an open modify step, which has to be ended or cancelled before
 * the tool goes.
 */
#include "drawing/view/kvoLineTool.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoRectTool.h"
#include "drawing/view/kvoView.h"

#include <cstdlib>

namespace {

const char* const kLineCaption = "直線の作成";

void SetVisible(kvoGraphicObject* o, bool visible)
{
    if (o)
        o->SetFlags(visible ? o->GetFlags() | KVO_VISIBLE : o->GetFlags() & ~KVO_VISIBLE);
}

} // namespace

kvoLineTool::kvoLineTool(kvoView* view) : kvoSelectTool(nullptr)
{
    m_bFirstFeedback = TRUE;
    m_nToolId = KVO_TOOL_LINE;
    m_pView = view;
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_CREATE_LINE);
    m_strCaption = CStringFromUtf8(kLineCaption);
    m_bOneShot = FALSE;
}

kvoLineTool::~kvoLineTool()
{
    // The modify step is held by the care taker and would stay open after the tool is gone.
    AbandonVertexDrag();
    // Never recorded: a half-dragged line must not stay behind as a stray
    // object that no undo step knows about.
    DiscardLine();
}

// Does nothing without a line, so callers need no test. The line leaves its group before the
// delete, or the group would keep a dangling pointer; m_pMovingEnd is one of the line's handles
// and is cleared with it.
void kvoLineTool::DiscardLine()
{
    if (!m_pLine)
        return;
    if (auto* parent = m_pLine->GetParent(); parent && (parent->GetKind() & KVO_KIND_GROUP_BIT))
        static_cast<kvoGroup*>(parent)->RemoveChild(m_pLine, 0);
    delete m_pLine;
    m_pLine = nullptr;
    m_pMovingEnd = nullptr;
}

// --- press ----------------------------------------------------------------------------

void kvoLineTool::OnLButtonDblClk(UINT nFlags, int x, int y)
{
    // A double click starts no gesture: only the flags and points are kept, and the drag mode
    // stays as it is.
    m_nLastFlags = nFlags;
    m_ptStart = m_ptPrev = POINT{x, y};
}

// The empty override keeps the inherited right-press handling from running.
void kvoLineTool::OnRButtonDown(UINT, int, int) {}

// The first match takes the press: a frame handle, then a selected object, then a vertex handle,
// then the centre handle. Empty paper, a locked object or anything left over starts a new line.
void kvoLineTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    // Calls the root class directly, which only stores the flags; the select tool's own press
    // handling is passed over because the tests below replace it.
    kvoMouseTool::OnLButtonDown(nFlags, x, y);
    m_ptStart = m_ptPrev = m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    kvoGraphicObject* hit = ObjectAt(x, y);
    if (!hit || IsPage(hit) || IsLocked(hit)) {
        BeginLine(nFlags, x, y);
        return;
    }
    const DWORD kind = hit->GetKind();
    kvoGraphicObject* owner = hit->GetParent();
    if (PressFrameHandle(hit, nFlags, x, y))
        return;
    if (hit->GetFlags() & KVO_SELECTED) {
        UINT flags = nFlags;
        // With Alt down the selection at this point is settled before the move begins, and both
        // calls get the extra flag.
        if (IsKeyDownNow(VK_MENU)) {
            flags |= MK_ALT_AT_PRESS;
            SelectAtPoint(flags, x, y);
        }
        BeginMove(flags, x, y);
        return;
    }
    if ((kind & KVO_VERTEX_HANDLE) && owner) {
        const int i = owner->IndexOfVertexHandle(hit);
        const int last = owner->GetPointCount() - 1;
        // In an open figure of 4 points, vertices 0 and 3 start a new line and 1 and 2 are
        // dragged. Without KVO_OPEN there are no ends, so each vertex is dragged.
        if ((i == 0 || i == last) && (owner->GetFlags() & KVO_OPEN))
            BeginLine(nFlags, x, y);
        else
            BeginVertexDrag(nFlags, x, y);
        return;
    }
    if (!PressCentreHandle(hit, nFlags, x, y))
        BeginLine(nFlags, x, y);
}

void kvoLineTool::BeginLine(UINT nFlags, int x, int y)
{
    kvoPaper* page = CurrentPage();
    if (!m_pView || !page)
        return;
    // A line left over from a drag that Escape cut short goes first.
    DiscardLine();
    m_pView->SetDragMode(KVO_DRAG_CREATE_LINE);
    m_pView->SetMouseCapture();
    const POINT p{x, y};
    const POINT q = SnapPoint(nFlags, &p);
    m_ptPrev = m_ptCurrent = q;
    m_pLine = new kvoPolygon(m_pView->GetViewport());
    // Both ends start on the same point, so vertex 1 exists at once as the moving end and
    // TrackLine only has to shift it.
    const POINT ends[2] = {q, q};
    m_pLine->SetPoints(ends, 2, m_pView->GetViewport(), 0x151);
    m_pMovingEnd = m_pLine->GetVertexHandle(1);
    // Comes before the visibility and fill changes below, so that those have the last word over
    // the prototype.
    kvoObjectFactory::GetInstance()->ApplyPrototype(m_pLine);
    SetVisible(m_pLine->GetCenterHandle(), false);
    page->AddChild(m_pLine);
    m_pView->SelectObject(m_pLine, FALSE);
    // Hidden only for the drag; FinishLine shows the vertex handles again.
    SetVisible(m_pMovingEnd, false);
    // A line never has a fill.
    m_pLine->SetFillDraw(nullptr);
}

// --- drag -----------------------------------------------------------------------------

void kvoLineTool::OnMouseMove(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnMouseMove(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView || !(nFlags & MK_LBUTTON))
        return;
    const int mode = m_pView->GetDragMode();
    // Inherited gestures are offered the move first; the line follows only if none of them took it
    // and the mode is still that of a new line.
    if (!TrackInheritedGesture(mode, kInheritResize | kInheritMove | kInheritRotate | kInheritVertex, nFlags, x, y) &&
        mode == KVO_DRAG_CREATE_LINE)
        TrackLine(nFlags, x, y);
}

void kvoLineTool::TrackLine(UINT nFlags, int x, int y)
{
    if (!m_pLine) {
        // Made while the button was already down: the line starts here.
        BeginLine(nFlags, x, y);
        return;
    }
    const POINT q{x, y};
    m_ptCurrent = SnapPoint(nFlags, &q);
    // With grid snapping on, Shift does not constrain.
    if ((nFlags & MK_SHIFT) && !(m_pView->GetViewFlags() & KVO_VIEW_SNAP_TO_GRID)) {
        // The longer distance from the start decides the axis: from (100,100) to (400,180), 300
        // beats 80, so y goes back to 100 and the line is horizontal. Equal distances give a
        // vertical line.
        if (std::llabs(int64_t(m_ptStart.x) - m_ptCurrent.x) > std::llabs(int64_t(m_ptStart.y) - m_ptCurrent.y))
            m_ptCurrent.y = m_ptStart.y;
        else
            m_ptCurrent.x = m_ptStart.x;
    }
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    // The point and its handle are moved separately, and both must follow the pointer: FinishLine
    // reads the line from its points and finds the moving end through the handle.
    m_pLine->SetPoint(m_pLine->IndexOfVertexHandle(m_pMovingEnd), &m_ptCurrent);
    if (m_pMovingEnd)
        m_pMovingEnd->MoveTo(&m_ptCurrent, 1);
    POINT first;
    m_pLine->GetPoint(&first, 0);
    // The band at the old place is drawn again before the new one. On the first move there is none
    // yet, so this step is skipped.
    if (!m_bFirstFeedback)
        kvoFeedbackLine.DrawLine(&dc, &first, &m_ptPrev);
    kvoFeedbackLine.DrawLine(&dc, &first, &m_ptCurrent);
    // The start is snapped like the current point, so the readout measures between snapped ends.
    // Units are 0.1 mm, so a distance of 1234 reads 12.3.
    const POINT s = SnapPoint(nFlags, &m_ptStart);
    const double d = kvoLibrary::GetDistance(s.x, s.y, m_ptCurrent.x, m_ptCurrent.y);
    CString readout;
    readout.Format(CStringFromUtf8(" 長さ:%.1f㎝").GetString(), d / 100.0);
    m_strCaption = CStringFromUtf8(kLineCaption) + readout;
    // Has to hold the end of the band just drawn, because the next move draws that band again.
    m_ptPrev = m_ptCurrent;
    m_bFirstFeedback = FALSE;
}

// --- release ----------------------------------------------------------------------------

void kvoLineTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonUp(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    // Read once, because the branches below may change the view's mode while the later tests still
    // need the mode at the release.
    const int mode = m_pView->GetDragMode();
    if (EndInheritedGesture(mode, kInheritResize, nFlags, x, y))
        return;
    const int64_t dx = std::llabs(int64_t(m_ptStart.x) - m_ptCurrent.x);
    const int64_t dy = std::llabs(int64_t(m_ptStart.y) - m_ptCurrent.y);
    if (mode == KVO_DRAG_CREATE_LINE) {
        // Within the slop on both axes the gesture was a click: the tiny line goes and the object
        // at the point is selected instead.
        if (dx <= KVO_CLICK_SLOP && dy <= KVO_CLICK_SLOP && (!m_pLine || m_pLine->GetPointCount() <= 2)) {
            DiscardLine();
            SelectAtPoint(nFlags, x, y);
            m_bOneShot = TRUE;
        } else {
            FinishLine(nFlags, x, y);
        }
        m_bBarControlsOff = FALSE;
    } else if (mode == KVO_DRAG_MOVE) {
        EndMove(nFlags, x, y);
        // The move is already closed here. A release within the slop, or one with Shift or Control
        // at whatever distance, goes on to change the selection.
        if ((dx < KVO_CLICK_SLOP && dy < KVO_CLICK_SLOP) || (nFlags & (MK_SHIFT | MK_CONTROL))) {
            SelectAtPoint(nFlags, x, y);
            m_pView->SetDragMode(KVO_DRAG_NONE);
            m_bOneShot = TRUE;
        }
    } else {
        EndInheritedGesture(mode, kInheritVertex | kInheritRotate, nFlags, x, y);
    }
    // Escape's key-up may have ended a drag without its release: what it
    // left open goes now.
    if (m_pLine && mode != KVO_DRAG_CREATE_LINE) {
        DiscardLine();
        m_pView->Redraw();
    }
    // A vertex drag that ended normally has cleared its clone, so this finds something only when
    // another mode is active at the release.
    if (mode != KVO_DRAG_VERTEX && AbandonVertexDrag())
        m_pView->Redraw();
    m_ptPrev = m_ptCurrent;
    m_pView->SetDragMode(KVO_DRAG_NONE);
    m_bFirstFeedback = TRUE;
}

// Needs a view, which OnLButtonUp has tested. The release point serves only the test against the
// opposite end; the line keeps the end that the last TrackLine gave it.
void kvoLineTool::FinishLine(UINT nFlags, int x, int y)
{
    m_pView->ReleaseMouseCapture();
    const POINT r{x, y};
    const POINT s = SnapPoint(nFlags, &r);
    if (m_pLine) {
        const int n = m_pLine->GetPointCount();
        const int moving = m_pLine->IndexOfVertexHandle(m_pMovingEnd);
        BOOL backOnStart = FALSE;
        // With two points and vertex 1 moving, the opposite end is vertex 0. A release inside that
        // end's handle counts as back on the start.
        if (moving == 0 || moving == n - 1) {
            kvoHandle* other = m_pLine->GetVertexHandle(moving == 0 ? n - 1 : 0);
            backOnStart = other && other->HitTestInside(s.x, s.y);
        }
        RECT bounds;
        m_pLine->GetOutline()->GetBoundRect(&bounds);
        // Both extents must be below 1: a horizontal line has no height but keeps its width, so it
        // stays.
        const BOOL flat = bounds.right - bounds.left < 1 && bounds.bottom - bounds.top < 1;
        if (backOnStart || flat) {
            // Dragged back onto its start: nothing would be seen, so nothing
            // is kept, neither in the page nor in the undo history.
            DiscardLine();
        } else {
            m_pView->SetModifiedFlag(TRUE);
            m_pView->DeselectAll();
            GetCareTaker().RecordAdded(m_pLine);
            m_pView->SelectObject(m_pLine, FALSE);
            // Marks the figure as open, which lets a later press on either end start another line
            // there.
            m_pLine->SetFlags(m_pLine->GetFlags() | KVO_OPEN);
            for (int i = 0; i < m_pLine->GetVertexHandleCount(); ++i)
                SetVisible(m_pLine->GetVertexHandle(i), true);
            SetVisible(m_pLine->GetCenterHandle(), true);
            m_pLine->Recalc();
            m_pView->SelectObject(m_pLine, FALSE);
            for (int i = 0; i < m_pLine->GetFrameHandleCount(); ++i)
                SetVisible(m_pLine->GetFrameHandle(i), false);
            kvoShowPropertyBar();
        }
    }
    m_pView->Redraw();
    // Let go without a delete: a recorded line now belongs to the page and the undo history, and
    // the destructor must not reach it.
    m_pLine = nullptr;
    m_pMovingEnd = nullptr;
    m_strCaption = CStringFromUtf8(kLineCaption);
    m_bOneShot = TRUE;
}

void kvoLineTool::CancelLine()
{
    if (!m_pLine || !m_pView)
        return;
    m_pView->ReleaseMouseCapture();
    DiscardLine();
    m_bFirstFeedback = TRUE;
    // Moves may still arrive with the button down; if the mode stayed, TrackLine would find no
    // line and begin a new one.
    m_pView->SetDragMode(KVO_DRAG_NONE);
    m_bBarControlsOff = FALSE;
    m_pView->Redraw();
}

// --- vertex drag ---------------------------------------------------------------------------

void kvoLineTool::BeginVertexDrag(UINT, int x, int y)
{
    m_ptStart = m_ptPrev = POINT{x, y};
    if (!m_pView)
        return;
    kvoGraphicObject* hit = ObjectAt(x, y);
    if (!hit || !IsHandle(hit) || IsPage(hit) || IsLocked(hit))
        return;
    kvoGraphicObject* owner = hit->GetParent();
    if (!owner || IsLocked(owner))
        return;
    // The clone has handles of its own, so the pressed handle is carried over by its index. That
    // index is taken from the owner, to which the hit belongs.
    const int i = owner->IndexOfVertexHandle(hit);
    kvoGraphicObject* clone = GetCareTaker().BeginModifyObject(owner);
    // Without a clone nothing has been captured and no mode set, so there is nothing to undo.
    if (!clone)
        return;
    m_pView->SetMouseCapture();
    m_pView->SetDragMode(KVO_DRAG_VERTEX);
    m_pVertexClone = clone;
    m_pCurrentHandle = clone->GetVertexHandle(i);
    clone->BeginTrack(KVO_DRAG_VERTEX, m_pCurrentHandle);
}

void kvoLineTool::TrackVertex(UINT nFlags, int x, int y)
{
    if (!m_pView || !(nFlags & MK_LBUTTON) || !m_pCurrentHandle || !m_pVertexClone)
        return;
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    kvoGraphicObject* owner = m_pVertexClone;
    // On the first move a rectangle other than the paper gets its outline drawn before tracking. A
    // polygon uses that move only to clear the flag, and its tracking starts with the next one.
    if (m_bFirstFeedback) {
        const DWORD kind = owner->GetKind();
        if ((kind & KVO_KIND_RECT_BIT) && !(kind & KVO_KIND_PAPER_BIT)) {
            owner->DrawLine(&dc, &kvoFeedbackLine);
            m_bFirstFeedback = FALSE;
        } else if (kind & KVO_KIND_POLYGON_BIT) {
            m_bFirstFeedback = FALSE;
            return;
        }
    }
    const POINT q{x, y};
    m_ptCurrent = SnapPoint(nFlags, &q);
    owner->Track(&m_ptPrev, &m_ptCurrent, nFlags, m_pCurrentHandle, &dc);
    m_ptPrev = m_ptCurrent;
}

// Closes the modify step and clears the clone and its handle, so AbandonVertexDrag has nothing
// left to cancel. The capture is released even when no drag was open.
void kvoLineTool::EndVertexDrag(UINT, int, int)
{
    if (m_pCurrentHandle && m_pVertexClone && m_pView) {
        GetCareTaker().EndModify();
        m_pView->Redraw();
        m_bFirstFeedback = TRUE;
        m_pVertexClone->EndTrack(0, nullptr);
        m_pCurrentHandle = nullptr;
        m_pVertexClone = nullptr;
        m_pView->SetModifiedFlag(TRUE);
        m_pView->Redraw();
    }
    if (m_pView)
        m_pView->ReleaseMouseCapture();
}

BOOL kvoLineTool::AbandonVertexDrag()
{
    if (!m_pVertexClone)
        return FALSE;
    // The step may have been closed already, so it is cancelled only while open; the pointers are
    // cleared in both cases, and TRUE tells the caller to redraw.
    if (GetCareTaker().IsModifying())
        GetCareTaker().CancelModify();
    m_pVertexClone = nullptr;
    m_pCurrentHandle = nullptr;
    return TRUE;
}

// --- cursor --------------------------------------------------------------------------------

HCURSOR kvoLineTool::GetCursor(const POINT* logical)
{
    if (!m_pView || !CurrentPage() || !logical)
        return kvoResource::CursorPolyline;
    const int mode = m_pView->GetDragMode();
    if (mode == KVO_DRAG_VERTEX)
        return kvoResource::CursorCross;
    if (HCURSOR drag = InheritedDragCursor(mode))
        return drag;
    kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
    // The line being drawn is passed over like empty paper, so the cursor does not change when the
    // pointer meets it.
    if (!hit || IsPage(hit) || IsLocked(hit) || hit == m_pLine)
        return kvoResource::CursorPolyline;
    if (!IsHandle(hit))
        return (hit->GetFlags() & KVO_SELECTED) ? kvoResource::CursorMove : kvoResource::CursorPolyline;
    kvoGraphicObject* owner = hit->GetParent();
    const int frame = owner ? owner->IndexOfFrameHandle(hit) : -1;
    if (frame >= 0 && frame < 8)
        return GetHandleCursor(static_cast<kvoHandle*>(hit));
    if (hit->GetKind() & KVO_CENTER_HANDLE)
        return kvoResource::CursorRotate;
    if (hit == m_pCurrentHandle)
        return kvoResource::CursorCross;
    if (owner) {
        const int i = owner->IndexOfVertexHandle(hit);
        // Mirrors OnLButtonDown: an end of an open figure shows the drawing cursor because a press
        // there starts a line.
        if ((i == 0 || i == owner->GetPointCount() - 1) && (owner->GetFlags() & KVO_OPEN))
            return kvoResource::CursorPolyline;
    }
    return kvoResource::CursorVertex;
}
