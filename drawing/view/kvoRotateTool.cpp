/*
 * Turns an object by a drag on one of its handles and otherwise selects and moves objects.
 * OnLButtonDown sorts each press: a band over empty or locked ground, BeginRotate on a handle,
 * SelectAtPoint and a move on an object. A turn runs from BeginRotate, which opens it, through
 * TrackRotate to EndRotate, which closes it and resets the caption and feedback state. Releases,
 * Esc and the end of a turn all put the view back into KVO_DRAG_ROTATE.
 */
#include "drawing/view/kvoRotateTool.h"

#include "drawing/model/SharedRoutines.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "platform/image/CBaseImage.h"
#include "platform/ui/MessageBox.h"

namespace {

const char* const kRotateCaption = "回転";

// A picture too large to turn: its pixels would not fit the turned copy.
BOOL IsTooLargeToTurn(kvoGraphicObject* o)
{
    if (!(o->GetKind() & KVO_KIND_PICTURE_BIT))
        return FALSE;
    kvoFillDraw* fill = o->GetFillDraw();
    // The fill's kind has to be tested first, because the cast to kvoImageDraw below is unchecked.
    if (!fill || !(fill->GetKind() & KVO_FILL_IMAGE))
        return FALSE;
    CBaseImage* image = static_cast<kvoImageDraw*>(fill)->GetImage();
    if (!image)
        return FALSE;
    const CSize size = image->GetDimensions();
    // Both sides must exceed the limit: 5000 x 4096 may still be turned, 4097 x 4097 may not.
    return size.cx > KVO_ROTATE_IMAGE_LIMIT && size.cy > KVO_ROTATE_IMAGE_LIMIT;
}

} // namespace

kvoRotateTool::kvoRotateTool(kvoView* view) : kvoSelectTool(view)
{
    m_dRotateOffset = 0.0;
    m_nToolId = KVO_TOOL_ROTATE;
    m_bFirstFeedback = TRUE;
    m_pRotateFeedback = nullptr;
    m_pCurrentHandle = nullptr;
    m_pRotateObject = nullptr;
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_ROTATE);
    m_strCaption = m_strRestingCaption = CStringFromUtf8(kRotateCaption);
    // Stays FALSE until a gesture has been made; the release, a selection and the end of a turn
    // set it.
    m_bOneShot = FALSE;
}

BOOL kvoRotateTool::IsTurnable(kvoGraphicObject* o)
{
    return o && !IsLocked(o) && !(o->IsTextContainer() & 1);
}

void kvoRotateTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    // Calls the handler of kvoMouseTool and not that of kvoSelectTool, since the rest of this
    // method decides what the press means.
    kvoMouseTool::OnLButtonDown(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    m_bPressSeen = TRUE;
    if (!m_pView)
        return;
    m_ptStart = POINT{x, y};
    kvoGraphicObject* hit = ObjectAt(x, y);
    // A locked object counts as empty ground, so a rubber band can start on top of it.
    if (!hit || IsPage(hit) || IsLocked(hit)) {
        BeginRubberBand(nFlags, x, y);
        return;
    }
    if (IsHandle(hit)) {
        // A handle whose object may not be turned swallows the press: neither a turn nor a band
        // nor a move starts.
        if (IsTurnable(hit->GetParent()))
            BeginRotate(nFlags, x, y);
        return;
    }
    const BOOL alt = IsKeyDownNow(VK_MENU);
    // A press on a selected object without Shift keeps the selection, so several selected objects
    // can be moved together.
    if ((hit->GetFlags() & KVO_SELECTED) && !(nFlags & MK_SHIFT)) {
        if (alt)
            SelectAtPoint(nFlags | MK_ALT_AT_PRESS, x, y);
        BeginMove(nFlags, x, y);
        return;
    }
    const UINT flags = alt ? nFlags | MK_ALT_AT_PRESS : nFlags;
    // Selection has to come before BeginMove, because SelectAtPoint resets the drag mode and
    // releases the mouse capture.
    SelectAtPoint(flags, x, y);
    BeginMove(flags, x, y);
}

void kvoRotateTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    kvoSelectTool::OnLButtonUp(nFlags, x, y);
    // Set after the base class has handled the release, so this mode is the one that remains.
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_ROTATE);
    m_bOneShot = TRUE;
}

void kvoRotateTool::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    kvoSelectTool::OnKeyUp(nChar, nRepCnt, nFlags);
    // Esc puts the object back; the tool waits for its next press.
    if (nChar == VK_ESCAPE && m_pView) {
        m_pView->SetDragMode(KVO_DRAG_ROTATE);
        m_bBarControlsOff = FALSE;
    }
}

HCURSOR kvoRotateTool::GetCursor(const POINT* logical)
{
    if (!m_pView || !logical)
        return nullptr;
    if (m_pView->GetDragMode() == KVO_DRAG_MOVE)
        return kvoResource::CursorMove;
    kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
    if (!hit || IsPage(hit) || IsLocked(hit))
        return kvoResource::CursorArrow;
    if (IsHandle(hit))
        return hit->GetParent() && !(hit->GetParent()->IsTextContainer() & 1) ? kvoResource::CursorRotate
                                                                               : kvoResource::CursorArrow;
    return (hit->GetFlags() & KVO_SELECTED) ? kvoResource::CursorMove : kvoResource::CursorArrow;
}

void kvoRotateTool::SelectAtPoint(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    m_ptStart = m_ptPrev = POINT{x, y};
    m_pView->SetDragMode(KVO_DRAG_NONE);
    m_pView->ReleaseMouseCapture();
    kvoGraphicObject* hit = OwnerOf(ObjectAt(x, y));
    if (!hit || IsPage(hit) || IsLocked(hit)) {
        m_pView->DeselectAll();
        m_pView->Redraw();
        return;
    }
    // The move that follows toggles by the state at the press.
    m_nPressFlags = hit->GetFlags();
    if (hit->GetFlags() & KVO_SELECTED) {
        // Shift on a selected object takes it out of the selection; Shift on an unselected one
        // adds it, and without Shift it replaces what was selected.
        if (nFlags & MK_SHIFT) {
            m_pView->DeselectObject(hit);
            m_pView->Redraw();
            return;
        }
    } else {
        if (!(nFlags & MK_SHIFT))
            m_pView->DeselectAll();
        m_pView->SelectObject(hit, FALSE);
    }
    m_pView->Redraw();
    m_bOneShot = TRUE;
}

void kvoRotateTool::BeginRotate(UINT, int x, int y)
{
    if (!m_pView)
        return;
    m_ptStart = m_ptPrev = POINT{x, y};
    // Only the coordinates are passed on, so the handle is looked up again here.
    kvoGraphicObject* hit = ObjectAt(x, y);
    if (!IsHandle(hit) || !hit->GetParent())
        return;
    kvoGraphicObject* o = hit->GetParent();
    // Refused before OpenRotation, so no turn is open when the button is released.
    if (IsTooLargeToTurn(o)) {
        AfxMessageBox("画像サイズが大きいため回転に失敗しました。"_sj);
        return;
    }
    // The pressed handle stays the source's: the feedback is cloned from
    // the object as it was before the turn.
    if (OpenRotation(o, static_cast<kvoHandle*>(hit)))
        m_bBarControlsOff = TRUE;
}

void kvoRotateTool::TrackRotate(UINT nFlags, int x, int y)
{
    const int shown = TrackRotation(nFlags, x, y, (nFlags & MK_SHIFT) ? 5 : 15);
    CString readout;
    readout.Format(CStringFromUtf8(": %d度").GetString(), FlipAngle(shown));
    // Built from the resting caption each time, so the readouts of successive moves do not pile
    // up.
    m_strCaption = m_strRestingCaption + readout;
}

void kvoRotateTool::EndRotate(UINT, int x, int y)
{
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    // A press let go on the spot, or one on a refused picture, changes
    // nothing: no step, no modified mark.
    CloseRotation();
    m_pView->SetDragMode(KVO_DRAG_ROTATE);
    // The next turn starts again with a first feedback step that has no earlier outline to remove.
    m_bFirstFeedback = TRUE;
    m_pView->ReleaseMouseCapture();
    m_strCaption = m_strRestingCaption;
    m_bBarControlsOff = FALSE;
    m_bOneShot = TRUE;
    m_pView->Redraw();
}
