// The figure tools' shared body and the polyline tool.
#include "drawing/view/kvoPolyLineTool.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/view/kvoRectTool.h"
#include "drawing/view/kvoView.h"

#include <cstdlib>

namespace {

// Null is accepted, so a handle getter's result can be passed straight in. Only the KVO_VISIBLE
// bit changes; the other flags are written back as they were.
void SetVisible(kvoGraphicObject* o, bool visible)
{
    if (o)
        o->SetFlags(visible ? o->GetFlags() | KVO_VISIBLE : o->GetFlags() & ~KVO_VISIBLE);
}

// Gives (0,0) when there is no figure or it has no vertices, which looks like a real point.
// DrawBand, TrackFigure and DrawFeedback therefore check the vertex count before they rely on it.
POINT LastVertex(kvoPolygon* figure)
{
    POINT p{0, 0};
    if (figure && figure->GetPointCount() > 0)
        figure->GetPoint(&p, figure->GetPointCount() - 1);
    return p;
}

// Shift: a vertical segment from start, or a horizontal one when the
// pointer lies further off sideways; an exact diagonal is vertical.
void ConstrainSegment(UINT nFlags, const POINT& start, POINT& current)
{
    if (!(nFlags & MK_SHIFT))
        return;
    // Widened to 64 bits so the difference of two far-apart coordinates can't overflow. From
    // (0,0), a pointer at (30,40) gives (0,40), and one at (50,40) gives (50,0).
    if (std::llabs(int64_t(start.x) - current.x) <= std::llabs(int64_t(start.y) - current.y))
        current.x = start.x;
    else
        current.y = start.y;
}

} // namespace

kvoClickFigureTool::kvoClickFigureTool(kvoView* view, const Settings& settings)
    : kvoSelectTool(nullptr), m_settings(settings)
{
    m_bFirstFeedback = TRUE;
    m_nToolId = settings.toolId;
    m_pView = view;
    m_nDrawState = 0;
    m_pFigure = nullptr;
    // Set at once because OnMouseMove and OnLButtonUp treat the band as theirs only while the
    // view's drag mode equals drawMode.
    if (m_pView)
        m_pView->SetDragMode(settings.drawMode);
    m_strCaption = CStringFromUtf8(settings.caption);
    m_bOneShot = FALSE;
    m_bBarControlsOff = FALSE;
}

kvoClickFigureTool::~kvoClickFigureTool()
{
    // A figure in progress is never recorded, so it leaves with the tool.
    if (m_pFigure) {
        // The parent's kind is tested before the cast to kvoGroup. The figure is detached before
        // it is deleted, so the page keeps no pointer to freed memory.
        if (auto* parent = m_pFigure->GetParent(); parent && (parent->GetKind() & KVO_KIND_GROUP_BIT))
            static_cast<kvoGroup*>(parent)->RemoveChild(m_pFigure, 0);
        delete m_pFigure;
        m_pFigure = nullptr;
    }
}

// Drawing the same line twice removes it, and that is how the callers erase the band. Both calls
// must therefore see the same last vertex and the same p, so erase the band before changing the
// vertex list.
void kvoClickFigureTool::DrawBand(const POINT& p)
{
    if (!m_pView || !m_pFigure || m_pFigure->GetPointCount() < 1)
        return;
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    const POINT last = LastVertex(m_pFigure);
    kvoFeedbackLine.DrawLine(&dc, &last, &p);
}

// Needs a non-null m_pFigure, which DoFinishFigure, RemoveLastPoint and CancelFigure each check
// first. It neither repaints nor resets m_bFirstFeedback; that is left to the caller.
void kvoClickFigureTool::DropFigure()
{
    if (auto* page = static_cast<kvoGroup*>(m_pFigure->GetParent()))
        page->RemoveChild(m_pFigure, 0);
    delete m_pFigure;
    m_pFigure = nullptr;
}

// --- press ---------------------------------------------------------------------------------

void kvoClickFigureTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonDown(nFlags, x, y);
    if ((nFlags & MK_OUTSIDE_CLIENT) || !m_pView)
        return;
    m_ptStart = m_ptPrev = m_ptCurrent = POINT{x, y};
    kvoGraphicObject* hit = ObjectAt(x, y);
    // Empty space, the page and locked objects skip this block, so a press there always draws.
    if (hit && !IsPage(hit) && !IsLocked(hit)) {
        // Handles come first, so a press on one starts its gesture even while a figure is in
        // progress.
        if (PressFrameHandle(hit, nFlags, x, y) || PressCentreHandle(hit, nFlags, x, y))
            return;
        // The mouse message's flags carry no Alt, so the key is read here and passed on as
        // MK_ALT_AT_PRESS.
        const BOOL alt = IsKeyDownNow(VK_MENU);
        if (hit->GetFlags() & KVO_SELECTED) {
            BeginMove(alt ? nFlags | MK_ALT_AT_PRESS : nFlags, x, y);
            return;
        }
        // Tested before Alt and Shift: in the middle of a figure a press on an unselected object
        // places a vertex there, and Shift keeps its meaning of constraining the segment.
        if (m_nDrawState == 1) {
            AddPoint(nFlags, x, y);
            return;
        }
        if (alt) {
            SelectAtPoint(nFlags | MK_ALT_AT_PRESS, x, y);
            BeginMove(nFlags | MK_ALT_AT_PRESS, x, y);
            return;
        }
        // With no figure started, Shift on an unselected object selects it and begins a move
        // instead of a new figure.
        if (nFlags & MK_SHIFT) {
            SelectAtPoint(nFlags, x, y);
            BeginMove(nFlags, x, y);
            return;
        }
    }
    if (m_pFigure)
        AddPoint(nFlags, x, y);
    else
        BeginFigure(nFlags, x, y);
}

// Does nothing while a figure already exists, so the pointer to an unfinished figure is never
// overwritten.
void kvoClickFigureTool::DoBeginFigure(UINT nFlags, int x, int y)
{
    kvoPaper* page = CurrentPage();
    if (!m_pView || !page || m_pFigure)
        return;
    // Set again for each figure, since an inherited move, resize or rotation may have left the
    // view in another mode.
    m_pView->SetDragMode(m_settings.drawMode);
    m_pView->DeselectAll();
    m_pView->Redraw();
    const POINT p{x, y};
    const POINT q = SnapPoint(nFlags, &p);
    m_ptPrev = m_ptCurrent = q;
    m_pFigure = new kvoPolygon(m_pView->GetViewport());
    m_pFigure->SetPoints(&q, 1, m_pView->GetViewport(), 0x311);
    // Applied before SetFlags, so the tool's figureFlags have the last word whatever the prototype
    // does to the flags.
    kvoObjectFactory::GetInstance()->ApplyPrototype(m_pFigure);
    // One point is not drawn.
    m_pFigure->SetFlags(m_settings.figureFlags & ~KVO_VISIBLE);
    SetVisible(m_pFigure->GetCenterHandle(), false);
    // Stays TRUE until the figure is finished, dropped or cancelled; each of those paths has to
    // clear it.
    m_bBarControlsOff = TRUE;
    StartDrawing(page, m_pFigure);
}

void kvoClickFigureTool::StartDrawing(kvoPaper* page, kvoGraphicObject* added)
{
    page->AddChild(added);
    m_nDrawState = 1;
    m_pView->SetMouseCapture();
    const HCURSOR before = ShowCursor(kvoResource::CursorPolyline);
    // Only the first cursor is kept. On a later call the cursor being replaced may already be the
    // drawing one, and saving that would lose the cursor to go back to.
    if (!m_hSavedCursor)
        m_hSavedCursor = before;
}

void kvoClickFigureTool::AddPoint(UINT nFlags, int x, int y)
{
    // CancelFigure and RemoveLastPoint drop the figure but leave m_nDrawState at 1, so a press on
    // an object can arrive here with no figure. It then begins one.
    if (!m_pFigure) {
        BeginFigure(nFlags, x, y);
        return;
    }
    const POINT p{x, y};
    m_ptCurrent = SnapPoint(nFlags, &p);
    // The snapped point is compared before Shift moves it, and the match must be exact: with a
    // first vertex at (100,100), (101,100) adds a vertex. If the first vertex is the only one,
    // finishing drops the figure for lack of extent.
    if (m_settings.closed) {
        POINT first;
        m_pFigure->GetPoint(&first, 0);
        if (first.x == m_ptCurrent.x && first.y == m_ptCurrent.y) {
            FinishFigure(nFlags, x, y);
            return;
        }
    }
    // The constraint is measured from the previous vertex, not from the press point, so this must
    // be read before AddVertex appends the new one.
    m_ptStart = LastVertex(m_pFigure);
    ConstrainSegment(nFlags, m_ptStart, m_ptCurrent);
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    // DoBeginFigure left the figure hidden; from the second vertex on there is a segment to show.
    // It is drawn straight onto the window, without a full repaint.
    SetVisible(m_pFigure, true);
    m_pFigure->AddVertex(&m_ptCurrent, 2);
    m_pFigure->DrawLine(&dc, m_pFigure->GetLineDraw());
    if (m_settings.closed && m_pFigure->GetPointCount() == 2) {
        POINT a, b;
        m_pFigure->GetPoint(&a, 0);
        m_pFigure->GetPoint(&b, 1);
        kvoFeedbackLine.DrawLine(&dc, &a, &b);
    }
    // Vertex handles stay hidden during drawing. DoFinishFigure shows them again.
    for (int i = 0; i < m_pFigure->GetVertexHandleCount(); ++i)
        SetVisible(m_pFigure->GetVertexHandle(i), false);
    m_ptPrev = m_ptCurrent;
}

// --- pointer -------------------------------------------------------------------------------

void kvoClickFigureTool::OnMouseMove(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnMouseMove(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    if (m_pFigure)
        ShowCursor(kvoResource::CursorPolyline);
    const int mode = m_pView->GetDragMode();
    // There is no test for a held button, because the band follows the pointer between clicks. An
    // inherited gesture in progress takes the move first.
    if (!TrackInheritedGesture(mode, kInheritResize | kInheritMove | kInheritRotate, nFlags, x, y) &&
        mode == m_settings.drawMode)
        TrackFigure(nFlags, x, y);
    // TrackFigure has replaced m_ptCurrent with the snapped, constrained point. Keeping that one,
    // not the raw pointer position, lets the next step erase exactly the line that was drawn.
    m_ptPrev = m_ptCurrent;
}

void kvoClickFigureTool::TrackFigure(UINT nFlags, int x, int y)
{
    const POINT q{x, y};
    m_ptCurrent = SnapPoint(nFlags, &q);
    const bool hasVertex = m_pFigure && m_pFigure->GetPointCount() >= 1;
    // Without a vertex the start equals the current point, so the constraint below changes
    // nothing.
    m_ptStart = hasVertex ? LastVertex(m_pFigure) : m_ptCurrent;
    ConstrainSegment(nFlags, m_ptStart, m_ptCurrent);
    if (!hasVertex)
        return;
    // The old band is erased before the new one is drawn; on the first step there is none to
    // erase.
    if (!m_bFirstFeedback)
        DrawBand(m_ptPrev);
    DrawBand(m_ptCurrent);
    m_bFirstFeedback = FALSE;
}

void kvoClickFigureTool::DrawFeedback(CDC* dc)
{
    // The band survives a repaint, so the next step still removes it.
    if (!dc || !m_pFigure || m_bFirstFeedback || m_pFigure->GetPointCount() < 1)
        return;
    // Drawn to m_ptPrev, the end of the band last shown, because that is the line the next step
    // will erase.
    const POINT last = LastVertex(m_pFigure);
    kvoFeedbackLine.DrawLine(dc, &last, &m_ptPrev);
}

// --- release -------------------------------------------------------------------------------

void kvoClickFigureTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonUp(nFlags, x, y);
    if ((nFlags & MK_OUTSIDE_CLIENT) || !m_pView)
        return;
    const POINT r{x, y};
    m_ptCurrent = SnapPoint(nFlags, &r);
    const int mode = m_pView->GetDragMode();
    // A finished resize returns here, so none of the band or selection handling below runs for it.
    if (EndInheritedGesture(mode, kInheritResize, nFlags, x, y))
        return;
    const int64_t dx = std::llabs(int64_t(m_ptStart.x) - m_ptCurrent.x);
    const int64_t dy = std::llabs(int64_t(m_ptStart.y) - m_ptCurrent.y);
    if (mode == m_settings.drawMode) {
        if (!m_bFirstFeedback)
            DrawBand(m_ptPrev);
        // Shift released exactly at m_ptStart also marks the object under the pointer as selected,
        // leaving the rest of the selection alone.
        if (dx <= KVO_CLICK_SLOP && dy <= KVO_CLICK_SLOP && (nFlags & MK_SHIFT)) {
            kvoGraphicObject* hit = OwnerOf(ObjectAt(x, y));
            if (hit && !IsPage(hit) && dx == 0 && dy == 0) {
                hit->SetFlags(hit->GetFlags() | KVO_SELECTED);
                m_pView->Redraw();
                if (m_settings.closed)
                    m_bOneShot = TRUE;
            }
        }
    }
    EndInheritedGesture(mode, kInheritMove | kInheritRotate, nFlags, x, y);
    m_ptPrev = m_ptCurrent;
    // The band has been erased, so the next move must draw without erasing first.
    m_bFirstFeedback = TRUE;
}

void kvoClickFigureTool::OnLButtonDblClk(UINT nFlags, int x, int y)
{
    // The base class handler isn't called for a double click, so the flags are stored here. No
    // vertex is added either: the first press of the pair already placed it.
    m_nLastFlags = nFlags;
    if (!(nFlags & MK_OUTSIDE_CLIENT))
        FinishFigure(nFlags, x, y);
}

void kvoClickFigureTool::OnRButtonDown(UINT nFlags, int x, int y)
{
    if (!(nFlags & MK_OUTSIDE_CLIENT))
        FinishFigure(nFlags, x, y);
}

void kvoClickFigureTool::DoFinishFigure(UINT, int, int)
{
    if (!m_pView)
        return;
    m_pView->ReleaseMouseCapture();
    if (m_settings.closed)
        RestoreSavedCursor();
    // A double click or right press with nothing drawn ends up here; it only resets the tool's
    // state.
    if (!m_pFigure) {
        m_bOneShot = TRUE;
        m_bBarControlsOff = FALSE;
        RestoreSavedCursor();
        return;
    }
    m_nDrawState = 2;
    const int n = m_pFigure->GetPointCount();
    RECT b;
    m_pFigure->GetOutline()->GetBoundRect(&b);
    // Needs two vertices and a size of at least 1 in one direction. Bounds of 100 to 100 by 50 to
    // 51 pass, while repeated clicks on one spot give no size and the figure is dropped.
    const bool extent = (int64_t(b.right) - b.left >= 1 || int64_t(b.bottom) - b.top >= 1) && n > 1;
    if (!extent) {
        DropFigure();
        m_bBarControlsOff = FALSE;
        RestoreSavedCursor();
        return;
    }
    // Marked only when something was made: a figure thrown away leaves the
    // document as it was.
    m_pView->SetModifiedFlag(TRUE);
    m_pView->DeselectAll();
    {
        kvoUndoGroup step(GetCareTaker());
        GetCareTaker().RecordAdded(m_pFigure);
    }
    if (m_pFigure->HasFlags(KVO_LIVE | KVO_VISIBLE)) {
        m_pView->SelectObject(m_pFigure, FALSE);
        for (int i = 0; i < m_pFigure->GetVertexHandleCount(); ++i)
            SetVisible(m_pFigure->GetVertexHandle(i), true);
        SetVisible(m_pFigure->GetCenterHandle(), true);
        // Cleared before Recalc, so the recalculation already sees a closed figure.
        if (m_settings.closed)
            m_pFigure->SetFlags(m_pFigure->GetFlags() & ~KVO_OPEN);
        m_pFigure->Recalc();
        m_pView->SelectObject(m_pFigure, FALSE);
    }
    m_pView->Redraw();
    // The page keeps the figure now. Without this the destructor would delete an object that the
    // page and the undo record still refer to.
    m_pFigure = nullptr;
    m_bOneShot = TRUE;
    m_bBarControlsOff = FALSE;
    if (!m_settings.closed)
        RestoreSavedCursor();
}

// --- keys ----------------------------------------------------------------------------------

void kvoClickFigureTool::RemoveLastPoint()
{
    if (!m_pFigure || !m_pView)
        return;
    const int n = m_pFigure->GetPointCount();
    // The only vertex goes with its figure. Capture is released as well, since no segment is left
    // to follow.
    if (n <= 1) {
        DropFigure();
        m_bFirstFeedback = TRUE;
        m_bBarControlsOff = FALSE;
        m_pView->ReleaseMouseCapture();
        m_pView->Redraw();
        return;
    }
    // Erased while the old last vertex still exists, because DrawBand starts from it.
    if (!m_bFirstFeedback)
        DrawBand(m_ptPrev);
    // Cleared before the repaint, which would otherwise draw a band from the
    // new last vertex that no later step removes.
    m_bFirstFeedback = TRUE;
    SetVisible(m_pFigure, true);
    m_pFigure->RemoveVertex(n - 1);
    // The ends are drawn bare while the old end's line end is repainted away.
    const kvoDrawLineEnd first(*m_pFigure->GetFirstLineEnd());
    // Copied by value, since the Assign calls below overwrite the figure's own line ends.
    const kvoDrawLineEnd last(*m_pFigure->GetLastLineEnd());
    const kvoDrawLineEnd* none = kvoGraphics::FindLineEnd(0);
    const kvoDrawLineEnd bare;
    m_pFigure->GetFirstLineEnd()->Assign(none ? *none : bare);
    m_pFigure->GetLastLineEnd()->Assign(none ? *none : bare);
    m_pView->Redraw();
    m_pFigure->GetFirstLineEnd()->Assign(first);
    m_pFigure->GetLastLineEnd()->Assign(last);
}

// Leaves the modified flag and the undo list alone, because a figure in progress has touched
// neither.
void kvoClickFigureTool::CancelFigure()
{
    if (!m_pFigure || !m_pView)
        return;
    m_pView->ReleaseMouseCapture();
    DropFigure();
    m_bFirstFeedback = TRUE;
    m_bBarControlsOff = FALSE;
    m_pView->Redraw();
}

// --- cursors -------------------------------------------------------------------------------

HCURSOR kvoClickFigureTool::GetCursor(const POINT* logical)
{
    if (!m_pView || !CurrentPage() || !logical)
        return kvoResource::CursorPolyline;
    // During a drag its cursor wins over whatever lies under the pointer.
    if (HCURSOR drag = InheritedDragCursor(m_pView->GetDragMode()))
        return drag;
    kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
    if (m_settings.closed) {
        if (!hit || IsPage(hit) || IsLocked(hit))
            return kvoResource::CursorPolyline;
        if (IsHandle(hit))
            return GetHandleCursor(static_cast<kvoHandle*>(hit));
        return (hit->GetFlags() & KVO_SELECTED) ? kvoResource::CursorMove : kvoResource::CursorPolyline;
    }
    if (!hit || IsPage(hit))
        return kvoResource::CursorRect;
    if (IsHandle(hit))
        return GetHandleCursor(static_cast<kvoHandle*>(hit));
    if (!(hit->GetFlags() & KVO_SELECTED) || IsLocked(hit))
        return kvoResource::CursorPolyline;
    return kvoResource::CursorMove;
}

HCURSOR kvoClickFigureTool::GetHandleCursor(kvoHandle* handle)
{
    kvoGraphicObject* owner = handle ? handle->GetParent() : nullptr;
    // Opposite frame handles are four apart and share a cursor: 2 and 6 both give NESW. An index
    // of -1, for a handle outside the frame or without an owner, falls through to the centre
    // handle test and then to the cross.
    const int i = owner ? owner->IndexOfFrameHandle(handle) : -1;
    switch (i) {
    case 0:
    case 4: return kvoResource::CursorSizeNWSE;
    case 1:
    case 5: return kvoResource::CursorSizeWE;
    case 2:
    case 6: return kvoResource::CursorSizeNESW;
    case 3:
    case 7: return kvoResource::CursorSizeNS;
    default: break;
    }
    if (handle && (handle->GetKind() & KVO_CENTER_HANDLE))
        return kvoResource::CursorRotate;
    return kvoResource::CursorCross;
}

// --- the polyline tool -------------------------------------------------------------------------

kvoPolyLineTool::kvoPolyLineTool(kvoView* view)
    : kvoClickFigureTool(view, Settings{KVO_TOOL_POLYLINE, KVO_DRAG_CREATE_POLYLINE, "折れ線の作成", 0x151, FALSE})
{
}

// Reached through BeginFigure from the shared press handling, so an override changes how a
// polyline starts without touching the rest.
void kvoPolyLineTool::BeginPolyLine(UINT nFlags, int x, int y)
{
    DoBeginFigure(nFlags, x, y);
}

void kvoPolyLineTool::FinishPolyLine(UINT nFlags, int x, int y)
{
    DoFinishFigure(nFlags, x, y);
}
