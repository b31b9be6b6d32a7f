// The rectangle tool and what the other rectangle tools inherit from it:
// press dispatch, the rubber band with its size readout, the release.
#include "drawing/view/kvoRectTool.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPropertyBarServices.h"
#include "drawing/view/kvoView.h"

#include <algorithm>
#include <cstdlib>

void kvoShowPropertyBar()
{
    kvoPropertyBarServices* bars = GetPropertyBarServices();
    bars->ShowBar(bars->GetCurrentBar(), FALSE);
}

kvoRectTool::kvoRectTool(kvoView* view) : kvoRectTool(view, KVO_TOOL_RECT, KVO_DRAG_CREATE_RECT, "四角の作成") {}

kvoRectTool::kvoRectTool(kvoView* view, int toolId, int dragMode, const char* caption) : kvoSelectTool(nullptr)
{
    m_bFirstFeedback = TRUE;
    m_nToolId = toolId;
    m_pView = view;
    if (m_pView)
        m_pView->SetDragMode(dragMode);
    // The resting caption is kept apart so that the size readout can be appended during a drag and
    // removed afterwards.
    m_strCaption = m_strRestingCaption = CStringFromUtf8(caption);
    m_bOneShot = FALSE;
}

// --- shapes of the band ---------------------------------------------------------------

void kvoRectTool::SquareCorners(int x, int y, POINT& start, POINT& end)
{
    // Both corners come out ordered, top-left in start and bottom-right in end, so start moves
    // when the drag went up or left.
    const RECT square = SquareRect(start.x, start.y, x, y);
    start = POINT{square.left, square.top};
    end = POINT{square.right, square.bottom};
}

// The longer side sets the size and each axis keeps its direction. From (100,100) to (130,80) the
// side is 30, giving left 100, top 70, right 130, bottom 100. An axis without movement borrows the
// other's direction, so a drag straight up by 50 extends left as well.
RECT kvoRectTool::SquareRect(int x1, int y1, int x2, int y2)
{
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const int64_t side = std::max(std::llabs(dx), std::llabs(dy));
    auto sign = [](int64_t d, int64_t other) -> int64_t {
        if (d != 0)
            return d > 0 ? 1 : -1;
        if (other != 0)
            return other > 0 ? 1 : -1;
        return 1;
    };
    const LONG fx = LONG(x1 + side * sign(dx, dy));
    const LONG fy = LONG(y1 + side * sign(dy, dx));
    return RECT{std::min<LONG>(x1, fx), std::min<LONG>(y1, fy), std::max<LONG>(x1, fx), std::max<LONG>(y1, fy)};
}

namespace {

RECT Normalised(const POINT& a, const POINT& b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool Same(const POINT& a, LONG x, LONG y)
{
    return a.x == x && a.y == y;
}

} // namespace

// One step of the rubber band: erases the rectangle of the previous step by drawing it again,
// draws the new one and returns the size text. prev must be the point the last step left in
// current, or the erased rectangle won't match the drawn one.
CString kvoRectTool::StepFrameBand(kvoView* view, UINT nFlags, const POINT& start, const POINT& prev, POINT& current,
                                   BOOL firstStep)
{
    CClientDC dc(view->GetWindowSurface());
    view->OnPrepareDC(&dc);
    if (!firstStep) {
        const RECT old = Normalised(start, prev);
        kvoFeedbackLine.DrawRect(&dc, &old);
    }
    const RECT band = (nFlags & MK_SHIFT) ? SquareRect(start.x, start.y, current.x, current.y)
                                          : Normalised(start, current);
    kvoFeedbackLine.DrawRect(&dc, &band);
    // Whole millimetres first, so the readout never rounds up.
    const double w = double((int64_t(band.right) - band.left) / 10) / 10.0;
    // Integer division drops the remainder first: 1239 becomes 123 and reads 12.3, where rounding
    // 12.39 would show 12.4.
    const double h = double((int64_t(band.bottom) - band.top) / 10) / 10.0;
    CString readout;
    readout.Format(CStringFromUtf8(" 幅: %.1f㎝ 高さ: %.1f㎝").GetString(), w, h);
    // current becomes the corner opposite start, because Shift may have moved it away from the
    // pointer. In the square with left 100, top 70, right 130, bottom 100, a start of (100,100) is
    // bottom-left, so current becomes (130,70). The next step can then rebuild this rectangle from
    // the two points alone.
    if (Same(start, band.left, band.top))
        current = POINT{band.right, band.bottom};
    else if (Same(start, band.right, band.bottom))
        current = POINT{band.left, band.top};
    else if (Same(start, band.left, band.bottom))
        current = POINT{band.right, band.top};
    else if (Same(start, band.right, band.top))
        current = POINT{band.left, band.bottom};
    return readout;
}

// --- mouse -----------------------------------------------------------------------------

void kvoRectTool::OnLButtonDblClk(UINT nFlags, int x, int y)
{
    m_nLastFlags = nFlags;
    // No drag begins here; the release that follows is measured from this point.
    m_ptStart = m_ptPrev = POINT{x, y};
}

void kvoRectTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonDown(nFlags, x, y);
    m_ptStart = m_ptPrev = m_ptCurrent = POINT{x, y};
    // Tells TrackCreateDrag that this tool saw the button go down and m_ptStart can be trusted as
    // the drag's origin.
    m_bPressSeen = TRUE;
    if (!m_pView)
        return;
    kvoGraphicObject* hit = ObjectAt(x, y);
    // Empty space, the page and locked objects all let a new rectangle start.
    if (!hit || IsPage(hit) || IsLocked(hit)) {
        BeginCreateDrag(nFlags, x, y);
        return;
    }
    if (PressFrameHandle(hit, nFlags, x, y) || PressCentreHandle(hit, nFlags, x, y))
        return;
    const BOOL alt = IsKeyDownNow(VK_MENU);
    // A selected object is moved. An unselected one is picked up only with Alt; otherwise the
    // press draws over it.
    if (hit->GetFlags() & KVO_SELECTED) {
        BeginMove(alt ? nFlags | MK_ALT_AT_PRESS : nFlags, x, y);
        return;
    }
    if (alt) {
        SelectAtPoint(nFlags | MK_ALT_AT_PRESS, x, y);
        BeginMove(nFlags | MK_ALT_AT_PRESS, x, y);
        return;
    }
    // A new rectangle may start on top of an unselected object.
    BeginCreateDrag(nFlags, x, y);
}

void kvoRectTool::OnMouseMove(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnMouseMove(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    // Only a held left button tracks anything, as the whole rectangle is drawn in one drag.
    if (!m_pView || !(nFlags & MK_LBUTTON))
        return;
    const int mode = m_pView->GetDragMode();
    if (!TrackInheritedGesture(mode, kInheritResize | kInheritMove | kInheritRotate, nFlags, x, y) &&
        mode == KVO_DRAG_CREATE_RECT)
        TrackCreateDrag(nFlags, x, y);
}

void kvoRectTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonUp(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    const int mode = m_pView->GetDragMode();
    if (EndInheritedGesture(mode, kInheritResize, nFlags, x, y))
        return;
    // Widened before subtracting, so far-apart coordinates can't overflow.
    const int64_t dx = std::llabs(int64_t(m_ptStart.x) - m_ptCurrent.x);
    const int64_t dy = std::llabs(int64_t(m_ptStart.y) - m_ptCurrent.y);
    if (mode == KVO_DRAG_CREATE_RECT) {
        // Movement beyond the slop on either axis makes an object. Less than that is a click:
        // plain, it selects at the point; with Shift or Ctrl, it adds the object under the pointer
        // to the selection, provided the pointer didn't move at all.
        if (dx > KVO_CLICK_SLOP || dy > KVO_CLICK_SLOP) {
            FinishCreateDrag(nFlags, x, y);
        } else if (!(nFlags & (MK_SHIFT | MK_CONTROL))) {
            SelectAtPoint(nFlags, x, y);
            m_bOneShot = TRUE;
        } else {
            kvoGraphicObject* hit = OwnerOf(ObjectAt(x, y));
            if (hit && !IsPage(hit) && dx == 0 && dy == 0) {
                hit->SetFlags(hit->GetFlags() | KVO_SELECTED);
                m_pView->OnSelectObject(hit);
                m_pView->SetDragMode(KVO_DRAG_NONE);
            }
            m_pView->ReleaseMouseCapture();
            m_bOneShot = TRUE;
        }
        m_bBarControlsOff = FALSE;
    }
    // When no move or rotation was ended, the view's drag mode is cleared here, which also covers
    // every outcome of the create drag.
    if (!EndInheritedGesture(mode, kInheritMove | kInheritRotate, nFlags, x, y))
        m_pView->SetDragMode(KVO_DRAG_NONE);
    m_ptPrev = m_ptCurrent;
    m_bFirstFeedback = TRUE;
}

// --- the rubber band ---------------------------------------------------------------------

void kvoRectTool::BeginCreateDrag(UINT, int, int)
{
    if (!m_pView)
        return;
    m_pView->SetDragMode(KVO_DRAG_CREATE_RECT);
    m_pView->SetMouseCapture();
    // Turned off until the release, FinishCreateDrag or CancelCreate clears it.
    m_bBarControlsOff = TRUE;
}

void kvoRectTool::TrackCreateDrag(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    const POINT q{x, y};
    m_ptCurrent = SnapPoint(nFlags, &q);
    if (m_bFirstFeedback) {
        // The start is snapped once, on the first step, so a mere click keeps the point where it
        // was pressed.
        m_ptStart = SnapPoint(nFlags, &m_ptStart);
        if (!m_bPressSeen) {
            // Made while the button was already down: the band starts here.
            m_ptStart = m_ptPrev = m_ptCurrent = q;
            BeginCreateDrag(nFlags, x, y);
            m_bPressSeen = TRUE;
            // Nothing is drawn yet and m_bFirstFeedback stays TRUE, so the next move draws the
            // first band without erasing one.
            return;
        }
    }
    const CString readout = StepFrameBand(m_pView, nFlags, m_ptStart, m_ptPrev, m_ptCurrent, m_bFirstFeedback);
    m_strCaption = m_strRestingCaption + readout;
    // StepFrameBand has adjusted m_ptCurrent to the band's real corner, and that is what the next
    // step must erase.
    m_ptPrev = m_ptCurrent;
    m_bFirstFeedback = FALSE;
}

void kvoRectTool::FinishCreateDrag(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    const POINT r{x, y};
    m_ptCurrent = SnapPoint(nFlags, &r);
    DropSelection();
    if (nFlags & MK_SHIFT)
        SquareCorners(x, y, m_ptStart, m_ptCurrent);
    const POINT c1 = m_ptStart, c2 = m_ptCurrent;
    // Fails for a drag that is long one way but under 10 units the other; it is then treated as a
    // click that selects.
    if (CreateObject(&c1, &c2))
        kvoShowPropertyBar();
    else
        SelectAtPoint(nFlags, x, y);
    m_strCaption = m_strRestingCaption;
    m_pView->ReleaseMouseCapture();
    m_bOneShot = TRUE;
    m_bBarControlsOff = FALSE;
    m_pView->Redraw();
}

void kvoRectTool::CancelCreate()
{
    m_bOneShot = FALSE;
    m_ptStart = m_ptCurrent;
    if (!m_pView)
        return;
    m_pView->ReleaseMouseCapture();
    m_pView->Redraw();
    // With the mode cleared, the button release that follows no longer counts as the end of a
    // create drag.
    m_pView->SetDragMode(KVO_DRAG_NONE);
    m_bBarControlsOff = FALSE;
}

// --- making the object -----------------------------------------------------------------

BOOL kvoRectTool::CreationRect(const POINT* c1, const POINT* c2, int minSize, RECT* out)
{
    if (!c1 || !c2)
        return FALSE;
    *out = Normalised(*c1, *c2);
    // The limit is inclusive: with minSize 10, a side of 10 passes and 9 fails. out is filled in
    // either case, but stays untouched when a corner is null.
    return int64_t(out->right) - out->left >= minSize && int64_t(out->bottom) - out->top >= minSize;
}

// Takes over obj: it goes onto the page or, if there is none, is deleted, so a caller must not use
// it after FALSE. m_pView must be set; CreateObject checks that before it allocates.
BOOL kvoRectTool::AddCreated(kvoGraphicObject* obj, BOOL redrawInstead)
{
    kvoPaper* page = CurrentPage();
    if (!page) {
        delete obj;
        return FALSE;
    }
    // On the page first, so selection, undo record and notification all deal with an object that
    // is already in place.
    page->AddChild(obj);
    m_pView->SelectObject(obj, FALSE);
    // Marked here, where something really changed: a refused rectangle
    // leaves the document as it was.
    m_pView->SetModifiedFlag(TRUE);
    GetCareTaker().RecordAdded(obj);
    m_pView->OnObjectCreated(obj);
    if (redrawInstead)
        m_pView->Redraw();
    else
        m_pView->OnSelectObject(obj);
    return TRUE;
}

BOOL kvoRectTool::CreateObject(const POINT* corner1, const POINT* corner2)
{
    RECT r;
    // Checked before anything is allocated, so a refused rectangle leaves nothing to release.
    if (!m_pView || !CreationRect(corner1, corner2, 10, &r))
        return FALSE;
    auto* obj = new kvoRect;
    obj->SetRect(&r, m_pView->GetViewport(), 0x311);
    kvoObjectFactory::GetInstance()->ApplyPrototype(obj);
    return AddCreated(obj, FALSE);
}

// --- cursor ------------------------------------------------------------------------------

HCURSOR kvoRectTool::CreationCursor(const POINT* logical, HCURSOR creation, BOOL roundRectRule)
{
    if (!m_pView || !CurrentPage() || !logical)
        return nullptr;
    kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
    // A drag in progress keeps its cursor, even when the pointer passes over other objects or
    // handles.
    if (HCURSOR drag = InheritedDragCursor(m_pView->GetDragMode()))
        return drag;
    if (!hit || IsPage(hit))
        return creation;
    if (IsHandle(hit))
        return GetHandleCursor(static_cast<kvoHandle*>(hit));
    if (roundRectRule)
        return (hit->GetFlags() & KVO_SELECTED) && !IsLocked(hit) ? kvoResource::CursorMove : creation;
    if (IsLocked(hit))
        return creation;
    return (hit->GetFlags() & KVO_SELECTED) ? kvoResource::CursorMove : creation;
}

HCURSOR kvoRectTool::GetCursor(const POINT* logical)
{
    return CreationCursor(logical, kvoResource::CursorRect, FALSE);
}
