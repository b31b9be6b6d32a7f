// The three gestures of the arc, chord and pie tools; the pie is the base's
// own shape.
#include "drawing/view/kvoStepTool.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/SharedRoutines.h"
#include "drawing/model/kvoArc.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoChord.h"
#include "drawing/model/kvoEllipse.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPie.h"
#include "drawing/view/kvoRectTool.h"
#include "drawing/view/kvoView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Puts two corners in order, so the frame can be dragged in any direction: (50, 80) and (20, 30)
// give left 20, top 30, right 50, bottom 80.
RECT Normalised(const POINT& a, const POINT& b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Cuts the ellipse angle to a whole degree. The start angle, the end angle and the caption
// readouts all pass through here, so they agree on the rounding.
int ClockAngleOf(RECT& frame, const POINT& p)
{
    return TruncToInt(kvoLibrary::GetEllipseAngle(frame, p));
}

} // namespace

// The base class gets no view; the pointer and the drag mode are set here instead, so that the
// view is in this tool's own mode from the start.
kvoStepTool::kvoStepTool(kvoView* view) : kvoSelectTool(nullptr)
{
    m_pView = view;
    m_nToolId = KVO_TOOL_STEP;
    m_bFirstFeedback = TRUE;
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_STEP);
    m_bOneShot = FALSE;
    m_bBarControlsOff = FALSE;
}

// The tool owns m_pWork until Finish hands it to the page and clears the pointer, so this deletes
// only a shape that was never finished.
kvoStepTool::~kvoStepTool()
{
    delete m_pWork;
    m_pWork = nullptr;
}

// The resting caption is kept apart because the angle and size readouts are appended to it on each
// move and dropped again at the end.
void kvoStepTool::SetIdentity(int toolId, const char* caption)
{
    m_nToolId = toolId;
    m_strCaption = m_strRestingCaption = CStringFromUtf8(caption);
}

// Gives null while the working object is still the plain ellipse of the frame, so the end-angle
// code runs only on a pie, chord or arc.
kvoClockArcShape* kvoStepTool::Shape() const
{
    const DWORD kinds = KVO_KIND_PIE_BIT | KVO_KIND_CHORD_BIT | KVO_KIND_ARC_BIT;
    return m_pWork && (m_pWork->GetKind() & kinds) ? static_cast<kvoClockArcShape*>(m_pWork) : nullptr;
}

POINT kvoStepTool::GetEllipsePoint(RECT& frame, int x, int y)
{
    if (frame.left > frame.right)
        std::swap(frame.left, frame.right);
    if (frame.top > frame.bottom)
        std::swap(frame.top, frame.bottom);
    // The angle is measured clockwise from the top of the ellipse, while cosine and sine start at
    // the right, hence the 90 degrees taken off. In the frame (0, 0, 100, 60) the half axes are 50
    // and 30 and the centre is (50, 30): angle 0 gives (50, 0), 90 gives (100, 30) and 180 gives
    // (50, 60).
    const int a = ClockAngleOf(frame, POINT{x, y});
    const float u = float(a - 90) * 0.01745329238474369f;
    // The differences and sums are taken in 64 bits, since two far-apart LONG coordinates could
    // overflow 32.
    const float w = float(double(int64_t(frame.right) - frame.left) * 0.5);
    const float h = float(double(int64_t(frame.bottom) - frame.top) * 0.5);
    const LONG cx = LONG((int64_t(frame.left) + frame.right) / 2);
    const LONG cy = LONG((int64_t(frame.top) + frame.bottom) / 2);
    return POINT{TruncToInt(std::cos(u) * w) + cx, TruncToInt(std::sin(u) * h) + cy};
}

// --- mouse -------------------------------------------------------------------------------

void kvoStepTool::OnLButtonDblClk(UINT nFlags, int x, int y)
{
    // A double click only records the flags and the point; it does not move the gesture to another
    // step.
    m_nLastFlags = nFlags;
    if (m_pView)
        m_ptStart = m_ptPrev = POINT{x, y};
}

// Each press advances the gesture according to m_nStep. The step from 0 to 1 is not made here but
// by the release, in EndFrame.
void kvoStepTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonDown(nFlags, x, y);
    m_ptStart = m_ptPrev = m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    m_pView->DeselectAll();
    switch (m_nStep) {
    case 0: BeginFrame(nFlags, x, y); break;
    case 1:
        FixStartAngle(nFlags, x, y);
        CreateShape(nFlags, x, y);
        // CreateShape may have cancelled the gesture, which puts the step back to 0 and leaves no
        // shape to track.
        if (m_nStep == 2)
            TrackEndAngle(nFlags, x, y);
        break;
    case 2:
        Finish(nFlags, x, y);
        // Finish has put the step back to 0. With 10 the release of this same press matches no
        // branch of OnLButtonUp; at 0 it would count as a click without a frame and cancel.
        m_nStep = 10;
        break;
    // After a finish by a press, step 10 lands here and the next press starts a new frame.
    default:
        m_nStep = 0;
        BeginFrame(nFlags, x, y);
        break;
    }
}

void kvoStepTool::OnMouseMove(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnMouseMove(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView || m_pView->GetDragMode() != KVO_DRAG_STEP)
        return;
    // The frame needs the button held down, while the two angles follow the pointer with or
    // without it.
    if (m_nStep == 0) {
        if (nFlags & MK_LBUTTON)
            TrackFrame(nFlags, x, y);
    } else if (m_nStep == 1)
        TrackStartAngle(nFlags, x, y);
    else if (m_nStep == 2)
        TrackEndAngle(nFlags, x, y);
    ShowCursor(kvoResource::CursorArc);
}

void kvoStepTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonUp(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    // Clicks and drags are told apart in pixels here, not in page units.
    POINT s = m_ptStart, r = m_ptCurrent;
    CPoint ps, pr;
    m_pView->LogicalToDevice(&ps, &s);
    m_pView->LogicalToDevice(&pr, &r);
    // A movement of at most one pixel on both axes is a click: (1, 1) still is one, (2, 0) is a
    // drag.
    const int64_t dx = std::llabs(int64_t(ps.x) - pr.x), dy = std::llabs(int64_t(ps.y) - pr.y);
    auto selectUnder = [&] {
        kvoGraphicObject* hit = OwnerOf(ObjectAt(x, y));
        if (hit && !IsPage(hit) && dx == 0 && dy == 0) {
            hit->SetFlags(hit->GetFlags() | KVO_SELECTED);
            m_pView->Redraw();
        }
    };
    if (m_pView->GetDragMode() == KVO_DRAG_STEP) {
        if (m_nStep == 0 && dx <= 1 && dy <= 1) {
            if (!(nFlags & (MK_SHIFT | MK_CONTROL)))
                SelectAtPoint(nFlags, x, y);
            else
                selectUnder();
            // A click in place of a frame acts as a selection. The gesture is dropped and the
            // one-shot flag set, so that kvoEndOneShotTool brings in the select tool after this
            // release.
            Cancel();
            m_bOneShot = TRUE;
        } else if (m_nStep == 0) {
            // Only a drag gets here. The frame may still be refused as too small, and the step
            // then stays at 0.
            EndFrame(nFlags, x, y);
        } else if (m_nStep == 2 && (dx > 1 || dy > 1)) {
            // The press that fixed the start angle was dragged on, so its release fixes the end
            // angle. After a plain click the step stays at 2 and a later press finishes.
            Finish(nFlags, x, y);
        }
    } else if (!(nFlags & MK_SHIFT)) {
        SelectAtPoint(nFlags, x, y);
    } else {
        kvoGraphicObject* hit = OwnerOf(ObjectAt(x, y));
        if (hit && !IsPage(hit)) {
            hit->SetFlags(hit->GetFlags() | KVO_SELECTED);
            m_pView->Redraw();
        }
    }
    m_ptPrev = m_ptCurrent;
}

// --- step 0: the frame --------------------------------------------------------------------

void kvoStepTool::BeginFrame(UINT, int x, int y)
{
    if (!m_pView)
        return;
    // Cancel leaves the view in KVO_DRAG_NONE, where OnMouseMove tracks nothing, so every new
    // frame sets the mode again.
    m_pView->SetDragMode(KVO_DRAG_STEP);
    m_pView->SetMouseCapture();
    m_ptStart = POINT{x, y};
    m_bBarControlsOff = TRUE;
    // A refused frame before this one may have left the flag clear; the
    // first band of this drag must not erase one that is not there.
    m_bFirstFeedback = TRUE;
}

void kvoStepTool::TrackFrame(UINT nFlags, int x, int y)
{
    const POINT q{x, y};
    m_ptCurrent = SnapPoint(nFlags, &q);
    // The pressed corner is snapped once, with the first band; the later bands keep that corner.
    if (m_bFirstFeedback)
        m_ptStart = SnapPoint(nFlags, &m_ptStart);
    const CString readout = kvoRectTool::StepFrameBand(m_pView, nFlags, m_ptStart, m_ptPrev, m_ptCurrent,
                                                       m_bFirstFeedback);
    // Built from the resting caption each time, so that readouts do not pile up.
    m_strCaption = m_strRestingCaption + readout;
    // Only now may the previous point move on: the band call above needed the old corner.
    m_ptPrev = m_ptCurrent;
    m_bFirstFeedback = FALSE;
}

void kvoStepTool::EndFrame(UINT nFlags, int x, int y)
{
    const POINT r{x, y};
    m_ptCurrent = SnapPoint(nFlags, &r);
    DropSelection();
    m_strCaption = m_strRestingCaption;
    // Shift makes the frame square, which has to happen before SetFrame tests and stores it.
    if (nFlags & MK_SHIFT)
        kvoRectTool::SquareCorners(x, y, m_ptStart, m_ptCurrent);
    const POINT a = m_ptStart, b = m_ptCurrent;
    // On success the mouse capture is kept, because the angle steps follow; Finish or Cancel
    // releases it.
    if (SetFrame(&a, &b)) {
        m_nStep = 1;
        m_bFirstFeedback = TRUE;
        return;
    }
    SelectAtPoint(nFlags, x, y);
    m_pView->ReleaseMouseCapture();
    RestoreSavedCursor();
    // The band of the refused frame goes from the screen.
    m_pView->Redraw();
}

// Both sides must measure at least 10 units: 9 is refused, 10 accepted. A refused call has already
// overwritten m_frame but leaves the working object as it was.
BOOL kvoStepTool::SetFrame(const POINT* a, const POINT* b)
{
    if (!m_pView || !a || !b)
        return FALSE;
    m_frame = Normalised(*a, *b);
    if (int64_t(m_frame.right) - m_frame.left < 10 || int64_t(m_frame.bottom) - m_frame.top < 10)
        return FALSE;
    // The factory may return nothing or an object of another kind. The kind bit is tested before
    // the cast, and a plain kvoEllipse stands in when the test fails.
    kvoGraphicObject* made = kvoObjectFactory::GetInstance()->CreateObjectOfKind(kvoEllipse::KIND);
    if (!made || !(made->GetKind() & KVO_KIND_ELLIPSE_BIT)) {
        delete made;
        made = new kvoEllipse;
    }
    auto* ellipse = static_cast<kvoEllipse*>(made);
    ellipse->Create(&m_frame, m_pView->GetViewport(), 0x311);
    // Nothing is in the page yet, so the document is not marked modified.
    m_pView->Redraw();
    // The ellipse is not a child of the page, so it is drawn straight onto the window surface;
    // OnPrepareDC comes first so that the page's logical coordinates apply.
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    ellipse->DrawLine(&dc, &kvoDotLine);
    // The former working object goes only once its successor exists.
    delete m_pWork;
    m_pWork = ellipse;
    return TRUE;
}

// --- step 1: the start angle -----------------------------------------------------------------

void kvoStepTool::TrackStartAngle(UINT, int x, int y)
{
    m_ptCurrent = POINT{x, y};
    if (!m_pWork)
        return;
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    POINT c;
    m_pWork->GetCenter(&c);
    // Drawing the old radius again takes it off the screen, so m_ptPrev must still hold the point
    // it was drawn for. On the first move there is no old radius.
    if (!m_bFirstFeedback) {
        const POINT old = GetEllipsePoint(m_frame, m_ptPrev.x, m_ptPrev.y);
        m_radiusStyle.DrawLine(&dc, &c, &old);
    } else
        m_bFirstFeedback = FALSE;
    const POINT now = GetEllipsePoint(m_frame, m_ptCurrent.x, m_ptCurrent.y);
    m_radiusStyle.DrawLine(&dc, &c, &now);
    m_pWork->DrawLine(&dc, &m_ellipseStyle);
    CString readout;
    // FlipAngle changes only the number shown to the user; the shape keeps the clock angle.
    readout.Format(CStringFromUtf8(" 角度 開始:%d度").GetString(), FlipAngle(ClockAngleOf(m_frame, m_ptCurrent)));
    m_strCaption = m_strRestingCaption + readout;
    m_ptPrev = m_ptCurrent;
}

BOOL kvoStepTool::FixStartAngle(UINT, int x, int y)
{
    // Keeps the point on the ellipse rather than the pointer's position; TrackEndAngleWith draws
    // the dotted start radius to it.
    m_ptStartAngle = GetEllipsePoint(m_frame, x, y);
    // Set before CreateShape runs, so that a Cancel in there can take the step back to 0.
    m_nStep = 2;
    m_pView->Redraw();
    m_bBarControlsOff = TRUE;
    // The redraw has removed the last radius, so the end-angle tracking must not begin by erasing
    // one.
    m_bFirstFeedback = TRUE;
    return TRUE;
}

void kvoStepTool::CreateShape(UINT, int x, int y)
{
    m_pView->SetDragMode(KVO_DRAG_STEP);
    m_ptCurrent = POINT{x, y};
    const int a = ClockAngleOf(m_frame, m_ptCurrent);
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    kvoGraphicObject* made = factory->CreateObjectOfKind(kvoPie::KIND);
    if (!made || !(made->GetKind() & KVO_KIND_PIE_BIT)) {
        delete made;
        made = new kvoPie;
    }
    auto* pie = static_cast<kvoPie*>(made);
    // Start and end both begin at the pressed angle; from here on the tracking moves only the end.
    pie->SetRect(&m_frame, m_pView->GetViewport(), pie->GetFlags(), a, a);
    factory->ApplyPrototype(pie);
    // The ellipse is no longer needed, since m_frame holds its geometry for the remaining steps.
    delete m_pWork;
    m_pWork = pie;
    m_ptStart = m_ptPrev = m_ptCurrent;
    m_bBarControlsOff = TRUE;
}

// Unlike the pie's CreateShape this snaps the point, demands exactly the requested kind and has no
// substitute class: on a mismatch the whole gesture is cancelled.
void kvoStepTool::CreateArcShape(UINT nFlags, int x, int y, UINT kind, DWORD flags)
{
    m_pView->SetDragMode(KVO_DRAG_STEP);
    const POINT p{x, y};
    m_ptCurrent = SnapPoint(nFlags, &p);
    const int a = ClockAngleOf(m_frame, m_ptCurrent);
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    kvoGraphicObject* made = factory->CreateObjectOfKind(kind);
    if (!made || made->GetKind() != kind) {
        // No class answers to the kind: nothing can be made.
        delete made;
        Cancel();
        return;
    }
    auto* shape = static_cast<kvoClockArcShape*>(made);
    // The exact kind test above makes these casts valid. The angles 0 and 180 are provisional:
    // after a press at 90 degrees, SetStartAngle puts in 90 and the TrackEndAngle call in
    // OnLButtonDown replaces the 180.
    if (kind & KVO_KIND_ARC_BIT)
        static_cast<kvoArc*>(shape)->Create(&m_frame, m_pView->GetViewport(), flags, 0, 180);
    else
        static_cast<kvoChord*>(shape)->Create(&m_frame, m_pView->GetViewport(), flags, 0, 180);
    factory->ApplyPrototype(shape);
    shape->SetStartAngle(a);
    delete m_pWork;
    m_pWork = shape;
    m_ptStart = m_ptPrev = m_ptCurrent;
}

// --- step 2: the end angle -----------------------------------------------------------------

void kvoStepTool::TrackEndAngle(UINT nFlags, int x, int y)
{
    TrackEndAngleWith(nFlags, x, y, FALSE);
}

// Erases, changes and redraws in that order. The first DrawLine must run while the shape still has
// its old end angle, or it would not cover the outline on the screen.
void kvoStepTool::TrackEndAngleWith(UINT, int x, int y, BOOL radiusLines)
{
    kvoClockArcShape* shape = Shape();
    if (!shape)
        return;
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    POINT c;
    shape->GetCenter(&c);
    if (!m_bFirstFeedback) {
        shape->DrawLine(&dc, &m_shapeStyle);
        if (radiusLines) {
            const POINT old = GetEllipsePoint(m_frame, m_ptPrev.x, m_ptPrev.y);
            m_radiusStyle.DrawLine(&dc, &c, &old);
        }
    } else
        m_bFirstFeedback = FALSE;
    m_ptCurrent = POINT{x, y};
    const int a = ClockAngleOf(m_frame, m_ptCurrent);
    shape->SetEndAngle(a);
    m_ptPrev = m_ptCurrent;
    shape->DrawLine(&dc, &m_shapeStyle);
    if (radiusLines) {
        const POINT now = GetEllipsePoint(m_frame, m_ptCurrent.x, m_ptCurrent.y);
        m_radiusStyle.DrawLine(&dc, &c, &now);
        kvoDotLine.DrawLine(&dc, &c, &m_ptStartAngle);
    }
    CString readout;
    readout.Format(CStringFromUtf8(" 角度 開始:%d度 終了:%d度").GetString(), FlipAngle(shape->GetStartAngle()),
                   FlipAngle(a));
    m_strCaption = m_strRestingCaption + readout;
}

// The cast to kvoPie holds because this class's CreateShape makes a pie; a subclass that creates
// another shape must override both methods, as the chord and arc tools do.
void kvoStepTool::ReshapeForFinish(kvoClockArcShape* shape)
{
    auto* pie = static_cast<kvoPie*>(shape);
    pie->SetRectForTracking(&m_frame, m_pView->GetViewport(), pie->GetFlags(), pie->GetStartAngle(),
                            pie->GetEndAngle());
}

void kvoStepTool::Finish(UINT, int, int)
{
    kvoClockArcShape* shape = Shape();
    kvoPaper* page = CurrentPage();
    // Without a shape or a page nothing can be added, so the gesture ends as if it had been
    // cancelled.
    if (!shape || !page) {
        Cancel();
        return;
    }
    ReshapeForFinish(shape);
    kvoObjectFactory::GetInstance()->ApplyPrototype(shape);
    // The shape enters the page before it is recorded and selected. From here the page owns it,
    // which is why m_pWork is cleared below without a delete.
    page->AddChild(shape);
    GetCareTaker().RecordAdded(shape);
    m_pView->SelectObject(shape, FALSE);
    m_pView->Redraw();
    m_pView->SetModifiedFlag(TRUE);
    m_nStep = 0;
    m_pView->ReleaseMouseCapture();
    // True for the pie tool, which carries this id; the chord and arc tools have their own ids and
    // skip the call.
    if (m_nToolId == KVO_TOOL_STEP)
        RestoreSavedCursor();
    // The page owns it now.
    m_pWork = nullptr;
    m_bFirstFeedback = TRUE;
    kvoShowPropertyBar();
    m_strCaption = m_strRestingCaption;
    // Makes kvoEndOneShotTool switch to the select tool once the mouse button is released.
    m_bOneShot = TRUE;
    m_bBarControlsOff = FALSE;
}

// Can be called at any step, also from the keyboard through kvoRouteEscape and kvoRouteBackspace.
// The tool itself stays current and is ready for a new frame.
void kvoStepTool::Cancel()
{
    m_strCaption = m_strRestingCaption;
    delete m_pWork;
    m_pWork = nullptr;
    if (m_pView) {
        // Nothing reached the page, so the document keeps its modified state.
        m_pView->Redraw();
        m_pView->ReleaseMouseCapture();
    }
    m_nStep = 0;
    RestoreSavedCursor();
    m_bFirstFeedback = TRUE;
    kvoShowPropertyBar();
    m_ptCurrent = m_ptStart = m_ptPrev;
    // In this mode pointer moves draw nothing until BeginFrame sets the step mode again.
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_NONE);
    m_bBarControlsOff = FALSE;
}

// --- cursor --------------------------------------------------------------------------------

HCURSOR kvoStepTool::GetCursor(const POINT* logical)
{
    if (!m_pView || !CurrentPage() || !logical)
        return nullptr;
    kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
    // A locked object counts as empty page here, since this test comes before those for handles
    // and selection.
    if (!hit || IsPage(hit) || IsLocked(hit))
        return kvoResource::CursorArc;
    if (IsHandle(hit))
        return GetHandleCursor(static_cast<kvoHandle*>(hit));
    return (hit->GetFlags() & KVO_SELECTED) ? kvoResource::CursorMove : kvoResource::CursorArc;
}
