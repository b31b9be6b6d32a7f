/*
 * Resizes the rectangle while a frame handle is dragged. BeginTrack must come first: it stores the
 * corners, centre, proportions and handle position that the later steps measure from. Track
 * chooses the rule for the step, and TrackFrameHandle turns the mouse points back into the
 * unturned frame, moves one or two edges there and redraws the feedback. Only m_points changes
 * during the drag; EndTrack corrects the position of a turned frame and lets Recalc bring the
 * outline and handles up to date.
 */
#include "drawing/model/kvoRect.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoLibrary.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr UINT kLeftButton = 0x1; // MK_LBUTTON
constexpr UINT kShift = 0x4;      // MK_SHIFT

// Edges are moved by mouse distances that a degenerate ratio can blow up;
// the coordinate saturates instead of wrapping.
LONG Add(LONG a, int64_t d)
{
    const int64_t v = int64_t(a) + d;
    return LONG(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

} // namespace

// --- edges --------------------------------------------------------------------

void kvoRect::MoveTopEdge(int d)
{
    if (m_points.GetCount() < 4)
        return;
    // The Move methods shift an edge from where it is now, so successive steps add up. Nothing
    // stops the edge from passing the opposite one; Recalc puts the corners in order after the
    // drag.
    m_points.GetAt(0).y = Add(m_points.GetAt(0).y, d);
    m_points.GetAt(3).y = Add(m_points.GetAt(3).y, d);
}

void kvoRect::MoveBottomEdge(int d)
{
    if (m_points.GetCount() < 4)
        return;
    m_points.GetAt(1).y = Add(m_points.GetAt(1).y, d);
    m_points.GetAt(2).y = Add(m_points.GetAt(2).y, d);
}

void kvoRect::MoveLeftEdge(int d)
{
    if (m_points.GetCount() < 4)
        return;
    m_points.GetAt(0).x = Add(m_points.GetAt(0).x, d);
    m_points.GetAt(1).x = Add(m_points.GetAt(1).x, d);
}

void kvoRect::MoveRightEdge(int d)
{
    if (m_points.GetCount() < 4)
        return;
    m_points.GetAt(3).x = Add(m_points.GetAt(3).x, d);
    m_points.GetAt(2).x = Add(m_points.GetAt(2).x, d);
}

void kvoRect::SetTopEdgeFromStart(int d)
{
    if (m_points.GetCount() < 4 || m_dragOutline.GetCount() < 4)
        return;
    // The FromStart methods measure from the corners saved by BeginTrack, so a new distance
    // replaces the last: with the edge starting at 100, 5 and then 8 give 105 and 108, not 113.
    m_points.GetAt(0).y = Add(m_dragOutline.GetAt(0).y, d);
    m_points.GetAt(3).y = Add(m_dragOutline.GetAt(3).y, d);
}

void kvoRect::SetBottomEdgeFromStart(int d)
{
    if (m_points.GetCount() < 4 || m_dragOutline.GetCount() < 4)
        return;
    m_points.GetAt(2).y = Add(m_dragOutline.GetAt(2).y, d);
    m_points.GetAt(1).y = Add(m_dragOutline.GetAt(1).y, d);
}

void kvoRect::SetLeftEdgeFromStart(int d)
{
    if (m_points.GetCount() < 4 || m_dragOutline.GetCount() < 4)
        return;
    m_points.GetAt(0).x = Add(m_dragOutline.GetAt(0).x, d);
    m_points.GetAt(1).x = Add(m_dragOutline.GetAt(1).x, d);
}

void kvoRect::SetRightEdgeFromStart(int d)
{
    if (m_points.GetCount() < 4 || m_dragOutline.GetCount() < 4)
        return;
    m_points.GetAt(2).x = Add(m_dragOutline.GetAt(2).x, d);
    m_points.GetAt(3).x = Add(m_dragOutline.GetAt(3).x, d);
}

// --- the drag -------------------------------------------------------------------

void kvoRect::BeginTrack(int, kvoGraphicObject* handle)
{
    GetCenter(&m_dragCenter);
    m_points.GetCenter(&m_dragMean);
    m_dDragRatio = 0.0;
    if (m_points.GetCount() >= 4) {
        const POINT &c0 = m_points.GetAt(0), &c1 = m_points.GetAt(1), &c3 = m_points.GetAt(3);
        const int height = TruncToInt(kvoLibrary::GetDistance(c0.x, c0.y, c1.x, c1.y));
        const int width = TruncToInt(kvoLibrary::GetDistance(c0.x, c0.y, c3.x, c3.y));
        // Height over width: a frame 100 wide and 50 high gives 0.5. A width of 0 gives infinity
        // or NaN here, which TrackFrameHandle sorts out before it uses the ratio.
        m_dDragRatio = double(height) / double(width);
    }
    m_dragOutline.Copy(m_points);
    if (handle)
        handle->GetCenter(&m_dragHandleStart);
    // Tells the first step that no feedback is on the screen yet to be erased.
    m_bFirstTrack = TRUE;
}

void kvoRect::DrawTrackFeedback(CDC* dc)
{
    if (!dc)
        return;
    kvoGeometryData turned;
    // The turn is about the centre at the start of the drag, not that of the resized corners, so
    // the edges not being dragged stay in place on the screen.
    m_points.GetRotated(m_dragCenter.x, m_dragCenter.y, TruncToInt(m_dRotation), &turned);
    kvoFeedbackLine.DrawPolyline(dc, &turned, FALSE);
}

void kvoRect::Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc)
{
    const bool shift = (keyFlags & kShift) != 0;
    FrameDragRule rule;
    rule.keepRatio = m_bFreeResize ? shift : !shift;
    // The mouse moves in the turned picture but the edges lie in the unturned frame, so mouse
    // points have to be turned back by the object's angle.
    rule.undoTurn = UndoTurnDegrees(TruncToInt(m_dRotation));
    rule.applyStill = false;
    TrackFrameHandle(prev, cur, keyFlags, handle, dc, rule);
}

void kvoRect::TrackFrameHandle(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc,
                               const FrameDragRule& rule)
{
    if (!prev || !cur || !handle)
        return;
    // Dragging the centre handle moves only that handle: its old outline is inverted away, then
    // the new one is drawn. The corners stay as they are.
    if (handle == m_pCenterHandle && (keyFlags & kLeftButton)) {
        if (dc)
            kvoFeedbackLine.DrawPolyline(dc, m_pCenterHandle->GetOutline(), FALSE);
        m_pCenterHandle->MoveTo(cur, 1);
        if (dc)
            kvoFeedbackLine.DrawPolyline(dc, m_pCenterHandle->GetOutline(), FALSE);
        return;
    }
    const int i = IndexOfFrameHandle(handle);
    if (i < 0 || m_points.GetCount() < 4 || m_dragOutline.GetCount() < 4)
        return;

    // Back into the unturned frame, where the edges are axis-parallel.
    const POINT C = m_dragCenter;
    POINT p = *prev, c = *cur, s = m_dragHandleStart;
    RotatePoint(&C, &p, rule.undoTurn);
    RotatePoint(&C, &c, rule.undoTurn);
    RotatePoint(&C, &s, rule.undoTurn);
    // inc is the step since the last mouse point and drives free resizing. d is the whole way from
    // the handle's start and drives proportional resizing, so that truncation does not add up over
    // many steps.
    const POINT inc{c.x - p.x, c.y - p.y};
    const POINT d{c.x - s.x, c.y - s.y};
    // Leaving before anything is drawn keeps the feedback on the screen as it is.
    if (!rule.applyStill && inc.x == 0 && inc.y == 0)
        return;
    if (!rule.applyStill && d.x == 0 && d.y == 0)
        return;

    // Inverting the same shape a second time erases it, so this must run before the corners
    // change.
    if (!m_bFirstTrack)
        DrawTrackFeedback(dc);

    const double r = m_dDragRatio;
    // A frame without width or height has no proportions to keep.
    const bool proportional = rule.keepRatio && std::isfinite(r) && r > 0.0;
    int ex = 0, ey = 0;
    switch (i) {
    case 0:
        // In each corner case the axis that gives the larger frame wins and the other follows from
        // the ratio. For a 100 by 50 frame with r 0.5 and d (-10,-20), ex is -40, which is not
        // above -10, so the left edge moves by -40 and the top by -20: 140 by 70.
        if (proportional) {
            ex = TruncToInt(d.y / r);
            if (ex > d.x) {
                ex = d.x;
                ey = TruncToInt(d.x * r);
            } else {
                ey = d.y;
            }
            SetLeftEdgeFromStart(ex);
            SetTopEdgeFromStart(ey);
        } else {
            MoveLeftEdge(inc.x);
            MoveTopEdge(inc.y);
        }
        break;
    // The side handles 1, 3, 5 and 7 move a single edge by the step, whatever the rule says about
    // proportions.
    case 1:
        MoveLeftEdge(inc.x);
        break;
    case 2:
        if (proportional) {
            // At the bottom left the two axes grow in opposite directions, hence the minus sign: d
            // (-10,20) with r 0.5 gives ey 5, below 20, so the bottom moves by 20 and the left
            // edge by -40.
            ey = TruncToInt(-d.x * r);
            if (ey >= d.y) {
                ex = d.x;
            } else {
                ey = d.y;
                ex = TruncToInt(-d.y / r);
            }
            SetLeftEdgeFromStart(ex);
            SetBottomEdgeFromStart(ey);
        } else {
            MoveLeftEdge(inc.x);
            MoveBottomEdge(inc.y);
        }
        break;
    case 3:
        MoveBottomEdge(inc.y);
        break;
    case 4:
        if (proportional) {
            ex = TruncToInt(d.y / r);
            if (ex >= d.x) {
                ey = d.y;
            } else {
                ex = d.x;
                ey = TruncToInt(d.x * r);
            }
            SetRightEdgeFromStart(ex);
            SetBottomEdgeFromStart(ey);
        } else {
            MoveRightEdge(inc.x);
            MoveBottomEdge(inc.y);
        }
        break;
    case 5:
        MoveRightEdge(inc.x);
        break;
    case 6:
        if (proportional) {
            // The top right mirrors this: the smaller ey is the larger frame, as the top grows
            // upwards.
            ey = TruncToInt(-d.x * r);
            if (ey <= d.y) {
                ex = d.x;
            } else {
                ey = d.y;
                ex = TruncToInt(-d.y / r);
            }
            SetRightEdgeFromStart(ex);
            SetTopEdgeFromStart(ey);
        } else {
            MoveRightEdge(inc.x);
            MoveTopEdge(inc.y);
        }
        break;
    case 7:
        MoveTopEdge(inc.y);
        break;
    default:
        break;
    }

    DrawTrackFeedback(dc);
    m_bFirstTrack = FALSE;
}

void kvoRect::EndTrack(int dragMode, kvoGraphicObject*)
{
    const int a = TruncToInt(m_dRotation);
    if (dragMode >= 3 && dragMode <= 7 && m_dRotation != 0.0 && m_points.GetCount() > 0) {
        // Turned about its own new centre, the object lands where the
        // feedback, turned about the old centre, showed it.
        POINT m, mt;
        m_points.GetCenter(&m);
        kvoGeometryData turned;
        m_points.GetRotated(m_dragCenter.x, m_dragCenter.y, a, &turned);
        turned.GetCenter(&mt);
        // A 100 by 50 frame at the origin, turned by 90 degrees and with its right edge moved by
        // 40, has its corners' centre at (70,25). Turned about the old centre (50,25), that point
        // lies at (50,45), so the corners move by (-20,20).
        const SIZE off{mt.x - m.x, mt.y - m.y};
        m_points.Offset(&off);
    }
    m_bFirstTrack = FALSE;
    // Runs for every drag mode, since the outline and frame handles still show the state before
    // the drag.
    Recalc();
}
