// Moving and Ctrl-copying the selection by dragging, snapping at the
// release, and dropping a dragged object on the favourites palette.
#include "drawing/view/kvoSelectTool.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPaletteServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoView.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kKindOle = 0xA3;

// The kind bit stands in for a runtime type check before the static cast; null and other kinds
// give null, so callers test only the result.
kvoLineText* AsLineText(kvoGraphicObject* o)
{
    return o && (o->GetKind() & KVO_KIND_LINE_TEXT_BIT) ? static_cast<kvoLineText*>(o) : nullptr;
}

// A leader-line text grabbed by its box is dragged by the end of its line.
void GrabIfOnText(kvoGraphicObject* copy, int x, int y)
{
    kvoLineText* leader = AsLineText(copy);
    if (!leader || !leader->GetText())
        return;
    // The box is half-open: a point on its left or top edge counts as inside, one on its right or
    // bottom edge does not.
    RECT box;
    leader->GetText()->GetOutline()->GetBoundRect(&box);
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
        leader->SetTextGrabbed(TRUE);
}

void MoveLineEnd(kvoLineText* leader, const SIZE& step)
{
    kvoPolygon* line = leader->GetLine();
    // A missing or empty line gives -1 here, and nothing moves.
    const int last = line ? line->GetPointCount() - 1 : -1;
    if (last < 0)
        return;
    POINT p;
    line->GetPoint(&p, last);
    p.x += step.cx;
    p.y += step.cy;
    line->SetPoint(last, &p);
    if (step.cx || step.cy)
        leader->Recalc();
}

// Tenths of a centimetre from 0.1 mm, whole millimetres first.
CString Centimetres(int logical)
{
    char buf[32];
    // The integer division drops the remainder before formatting, so the readout never rounds up:
    // 1239 becomes 123 and shows 12.3, where dividing by 100.0 would show 12.4.
    std::snprintf(buf, sizeof buf, "%.1f", (logical / 10) / 10.0);
    return CString(buf);
}

CString MoveReadout(int dx, int dy)
{
    return " 移動距離 X:"_sj + Centimetres(dx) + "㎝ Y:"_sj + Centimetres(dy) + "㎝"_sj;
}

} // namespace

// Sets up the state that TrackMove and EndMove rely on. With nothing movable selected it returns
// before the capture and the drag mode are set.
void kvoSelectTool::BeginMove(UINT, int x, int y)
{
    if (!m_pView)
        return;
    CollectSelection(FALSE);
    if (m_working.GetCount() == 0)
        return;
    BeginAt(x, y);
    m_pView->SetMouseCapture();
    m_sources.Clear();
    // CollectSelection left the originals in m_working. They move to m_sources, and m_working is
    // refilled with one copy per source in the same order, so index i names a pair in both lists;
    // EndMove depends on that.
    for (kvoGraphicObject* o : m_working)
        m_sources.Add(o);
    m_working.Clear();

    kvoPaletteServices* palettes = GetPaletteServices();
    // Both branches set the category, so one left by an earlier drag does not linger.
    if (m_sources.GetCount() == 1 && (m_sources.GetAt(0)->GetKind() & KVO_KIND_FLOOR_PLAN_BIT))
        palettes->SetPendingFloorPlanCategory(palettes->GetFloorPlanCategory(m_sources.GetAt(0)));
    else
        palettes->SetPendingFloorPlanCategory(CString());

    for (kvoGraphicObject* source : m_sources) {
        kvoGraphicObject* copy = InsertCopyAfter(source);
        m_working.Add(copy);
        GrabIfOnText(copy, x, y);
    }

    POINT c;
    m_sources.GetAt(0)->GetCenter(&c);
    // The distance from the pointer to the first source's centre. A centre at (100, 100) pressed
    // at (90, 95) gives (10, 5).
    m_grabOffset = SIZE{c.x - x, c.y - y};
    m_pView->SetDragMode(KVO_DRAG_MOVE);
    SetCaption("移動"_sj);
    m_nMoveState = 0;
}

// Runs for each pointer step: it works out the shift, redraws the outlines around the move and
// refreshes the caption.
void kvoSelectTool::TrackMove(UINT nFlags, int x, int y)
{
    if (!m_pView || m_pView->GetDragMode() != KVO_DRAG_MOVE || m_working.GetCount() == 0)
        return;
    m_ptCurrent = POINT{x, y};
    kvoGraphicObject* first = m_working.GetAt(0);
    POINT c;
    first->GetCenter(&c);
    // The shift is measured from where the first copy is now to where its centre belongs, so steps
    // do not accumulate error. With a grab offset of (10, 5) and the pointer at (120, 95) the
    // centre belongs at (130, 100); a copy still at (100, 100) moves by (30, 0).
    SIZE t{m_grabOffset.cx + x - c.x, m_grabOffset.cy + y - c.y};

    // State 0 is a press that may still be a click, 1 a drag with no outline drawn yet, 2 a drag
    // with outlines on screen. The threshold is in client pixels: 2 pixels off is still a click, 3
    // on either axis starts the drag, and coming back does not undo it.
    if (m_nMoveState == 0) {
        const POINT a = ClientPixelOf(m_ptStart), b = ClientPixelOf(m_ptCurrent);
        if (std::abs(a.x - b.x) > 2 || std::abs(a.y - b.y) > 2)
            m_nMoveState = 1;
    }
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    // The cursor is saved only once; a second save would store the copy cursor itself as the one
    // to restore. Whether the drag really copies is decided by Ctrl at the release.
    if ((nFlags & MK_CONTROL) && !m_hSavedCursor)
        m_hSavedCursor = ShowCursor(kvoResource::CursorCopy);

    int dx = x - m_ptStart.x, dy = y - m_ptStart.y;
    // Shift measures from the source's centre, not the copy's, so the locked axis returns to its
    // original position even if the copy had already drifted along it.
    if (nFlags & MK_SHIFT) {
        POINT s;
        m_sources.GetAt(0)->GetCenter(&s);
        // An exact diagonal counts as vertical.
        if (std::abs(dx) > std::abs(dy)) {
            t = SIZE{s.x + dx - c.x, s.y - c.y};
            dy = 0;
        } else {
            t = SIZE{s.x - c.x, s.y + dy - c.y};
            dx = 0;
        }
    }
    // The outlines from the previous step are drawn again at their old place, so this must come
    // before the copies move.
    if (m_nMoveState > 1)
        for (kvoGraphicObject* copy : m_working)
            if (!IsLocked(copy))
                copy->DrawLine(&dc, &kvoFeedbackLine);
    const SIZE step{x - m_ptPrev.x, y - m_ptPrev.y};
    for (kvoGraphicObject* copy : m_working) {
        if (IsLocked(copy))
            continue;
        if (kvoLineText* leader = AsLineText(copy); leader && leader->IsTextGrabbed())
            MoveLineEnd(leader, step);
        else
            copy->MoveBy(&t);
        if (m_nMoveState != 0)
            copy->DrawLine(&dc, &kvoFeedbackLine);
    }
    SetCaption("移動"_sj + MoveReadout(dx, dy));
    m_ptPrev = m_ptCurrent;
    if (m_nMoveState == 1)
        m_nMoveState = 2;
    m_pView->viewport()->update();
}

// Finishes the drag as a click, a Ctrl-copy or a move. The copies are brought to their final
// position first, and only then is the outcome chosen.
void kvoSelectTool::EndMove(UINT nFlags, int x, int y)
{
    if (!m_pView || m_pView->GetDragMode() != KVO_DRAG_MOVE || m_working.GetCount() == 0)
        return;
    m_ptCurrent = POINT{x, y};
    {
        CClientDC dc(m_pView->GetWindowSurface());
        m_pView->OnPrepareDC(&dc);
        if (m_nMoveState > 1)
            for (kvoGraphicObject* copy : m_working)
                if (!IsLocked(copy))
                    copy->DrawLine(&dc, &kvoFeedbackLine);
        for (kvoGraphicObject* copy : m_working)
            if (kvoLineText* leader = AsLineText(copy))
                leader->SetTextGrabbed(FALSE);
        // TrackMove has already applied the travel up to m_ptPrev, so only the remainder is added;
        // it is zero when the release is at the last tracked point.
        const SIZE step{m_ptCurrent.x - m_ptPrev.x, m_ptCurrent.y - m_ptPrev.y};
        for (kvoGraphicObject* copy : m_working) {
            if (IsLocked(copy))
                continue;
            copy->MoveBy(&step);
            if (m_nMoveState != 0) {
                // Each copy is snapped by its own offset, so objects dragged together can shift
                // slightly against one another.
                const SIZE snap = GetMoveSnapOffset(nFlags, copy);
                copy->MoveBy(&snap);
            }
        }
    }

    // Both conditions must hold for a move: a drag released exactly at its start point also ends
    // as a click.
    const BOOL moved = m_ptStart.x != m_ptCurrent.x || m_ptStart.y != m_ptCurrent.y;
    if (!moved || m_nMoveState == 0) {
        // A click: the copies go, and Shift or Ctrl toggles the object.
        DiscardCopies();
        // The hit test comes after the copies are gone, so it cannot return one that is about to
        // be deleted.
        kvoGraphicObject* hit = OwnerOf(ObjectAt(x, y));
        if (hit && IsPage(hit))
            hit = nullptr;
        if (hit && !IsLocked(hit) && (nFlags & (MK_SHIFT | MK_CONTROL))) {
            // The toggle goes by the flags kept in m_nPressFlags, not by the object's present
            // ones.
            if (m_nPressFlags & KVO_SELECTED)
                hit->SetFlags(hit->GetFlags() & ~KVO_SELECTED);
            else
                hit->SetFlags(hit->GetFlags() | KVO_SELECTED);
        }
        RestoreSavedCursor();
        m_nMoveState = 0;
        FinishGesture();
        m_pView->OnSelectObject(hit);
        m_pView->Redraw();
        return;
    }

    {
        kvoCareTaker& history = GetCareTaker();
        // The group spans this block, so all the additions and removals undo together.
        kvoUndoGroup step(history);
        if (nFlags & MK_CONTROL) {
            for (kvoGraphicObject* copy : m_working) {
                copy->SetFlags(copy->GetFlags() | KVO_VISIBLE | KVO_LIVE);
                history.RecordAdded(copy);
            }
        } else {
            InvalidateList(m_sources);
            for (int i = 0; i < m_working.GetCount(); ++i) {
                kvoGraphicObject* copy = m_working.GetAt(i);
                kvoGraphicObject* source = m_sources.GetAt(i);
                copy->SetFlags(copy->GetFlags() | KVO_VISIBLE | KVO_LIVE);
                history.RecordAdded(copy);
                // A moved source is not deleted: it is recorded as removed and loses KVO_LIVE, and
                // its copy takes over.
                history.RecordRemoved(source);
                source->SetFlags(source->GetFlags() & ~KVO_LIVE);
            }
        }
    }
    InvalidateList(m_working);
    if (nFlags & MK_CONTROL) {
        for (kvoGraphicObject* source : m_sources)
            source->SetFlags(source->GetFlags() & ~KVO_SELECTED);
        InvalidateList(m_sources);
    }
    // The lists are emptied without DiscardCopies, which would delete the copies just committed.
    m_working.Clear();
    m_sources.Clear();
    m_pView->SetDragMode(KVO_DRAG_NONE);
    // Snapping or Shift can leave the object away from the pointer; a release over bare page drops
    // the selection.
    kvoGraphicObject* under = ObjectAt(x, y);
    if (!under || IsPage(under))
        m_pView->DeselectAll();
    RestoreSavedCursor();
    m_nMoveState = 0;
    m_pView->SetModifiedFlag(TRUE);
    FinishGesture();
    m_pView->Redraw();
}

// Tries the four corners of the bounding box and returns one corner's whole shift, never a mix of
// two.
SIZE kvoSelectTool::GetMoveSnapOffset(UINT nFlags, kvoGraphicObject* object)
{
    if (!object)
        return SIZE{0, 0};
    POINT l, t, r, b;
    object->GetLeftPoint(&l);
    object->GetTopPoint(&t);
    object->GetRightPoint(&r);
    object->GetBottomPoint(&b);
    const POINT corners[4] = {{l.x, t.y}, {l.x, b.y}, {r.x, b.y}, {r.x, t.y}};
    SIZE result{0, 0};
    for (int i = 0; i < 4; ++i) {
        const POINT s = SnapPoint(nFlags, &corners[i]);
        const SIZE d{s.x - corners[i].x, s.y - corners[i].y};
        // A later corner wins only if it is no worse on both axes, ties included. Shifts of (3,
        // 4), (3, -2), (-3, -2) and (-3, 4) give (-3, -2): the second and third each replace the
        // result, the fourth fails on 4 > 2.
        if (i == 0 || (std::abs(d.cx) <= std::abs(result.cx) && std::abs(d.cy) <= std::abs(result.cy)))
            result = d;
    }
    return result;
}

// --- favourites ------------------------------------------------------------------------------

BOOL kvoSelectTool::IsOverFavorites(UINT, int x, int y)
{
    if (!m_pView)
        return FALSE;
    CWnd* bar = GetShellServices()->GetCurrentPaletteBar();
    kvoPaletteServices* palettes = GetPaletteServices();
    if (!bar || !palettes->IsSymbolToolBar(bar) || palettes->GetPaletteToolId(bar) != KVO_PALETTE_FAVORITES)
        return FALSE;
    BOOL visible = FALSE;
    RECT client{0, 0, 0, 0};
    if (!palettes->GetPreviewWindow(bar, &visible, &client) || !visible)
        return FALSE;
    // The logical point goes through client pixels to screen coordinates, the space in which the
    // preview rectangle is compared.
    const POINT px = ClientPixelOf(POINT{x, y});
    const QPoint screen = m_pView->viewport()->mapToGlobal(QPoint(px.x, px.y));
    return screen.x() >= client.left && screen.x() < client.right && screen.y() >= client.top &&
           screen.y() < client.bottom;
}

void kvoSelectTool::ShowFavoritesCursor(UINT, int, int)
{
    const BOOL droppable = m_working.GetCount() <= 1 &&
                           !(m_working.GetCount() == 1 && m_working.GetAt(0)->GetKind() == kKindOle);
    ShowCursor(droppable ? kvoResource::CursorDrop : kvoResource::CursorNoDrop);
    m_bOverFavorites = TRUE;
    SetCaption("お気に入りへの登録"_sj);
}

// Ends the drag without touching the sources or the history: whatever the outcome, the copies are
// discarded and the page keeps its originals.
void kvoSelectTool::DropOnFavorites(UINT, int x, int y)
{
    if (!m_pView)
        return;
    m_ptCurrent = POINT{x, y};
    kvoShellServices* shell = GetShellServices();
    shell->ReloadFavoriteCategories();
    if (m_working.GetCount() == 1 && m_working.GetAt(0)->GetKind() != kKindOle) {
        const int index = GetPaletteServices()->GetCategorySelection(shell->GetCurrentPaletteBar());
        // The category index selects the command: index 3 sends 1524 + 3 = 1527.
        shell->PostViewCommand(ID_KVO_REGISTER_FAVORITE_FIRST + UINT(index));
    } else if (m_working.GetCount() == 1)
        AfxMessageBox("OLEオブジェクトのお気に入りへの登録はできません。"_sj);
    else
        AfxMessageBox("複数オブジェクトのお気に入りへの登録はできません。"_sj);
    DiscardCopies();
    m_bOverFavorites = FALSE;
    m_nMoveState = 0;
    RestoreSavedCursor();
    FinishGesture();
    m_pView->Redraw();
    shell->SetKeepToolOnce(TRUE);
}
