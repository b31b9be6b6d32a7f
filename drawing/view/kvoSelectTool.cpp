// The select tool: construction, dispatch by drag mode, click selection,
// cursors, keys and cancelling.
#include "drawing/view/kvoSelectTool.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoView.h"
#include "drawing/view/qelToolTip.h"

#include <QCursor>
#include <cstdint>
#include <QGuiApplication>

namespace {

// Turns mouse and key events, in logical coordinates, into gestures on the view's current page. A
// press hit-tests the page and starts a rubber band, a vertex drag, a resize, or a click selection
// followed by a move. From then on the view's drag mode, not the tool, records which gesture runs,
// and moves and releases are dispatched on it. The gestures share m_ptStart, m_ptPrev and
// m_bFirstFeedback, which FinishGesture makes ready for the next one. CancelGesture throws away
// working copies and pending modifications before it finishes in the same way.
BOOL QtKeyState(UINT vk)
{
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    switch (vk) {
    case VK_MENU: return (m & Qt::AltModifier) != 0;
    case VK_SHIFT: return (m & Qt::ShiftModifier) != 0;
    case VK_CONTROL: return (m & Qt::ControlModifier) != 0;
    default: return FALSE;
    }
}

// Stays non-null, since SetKeyStateQuery replaces null with QtKeyState; IsKeyDownNow therefore
// calls it unchecked.
kvoKeyStateQuery s_keyState = &QtKeyState;
// One latch for the whole program rather than one per tool, so it survives a change of tool.
BOOL s_shiftLatch = FALSE;

const char* const kSelectCaption = "選択・移動・サイズ変更";

} // namespace

// Returns the previous query so that a caller can put it back afterwards; null restores the Qt
// keyboard query.
kvoKeyStateQuery SetKeyStateQuery(kvoKeyStateQuery query)
{
    kvoKeyStateQuery old = s_keyState;
    s_keyState = query ? query : &QtKeyState;
    return old;
}

BOOL IsKeyDownNow(UINT vk)
{
    return s_keyState(vk);
}

kvoMouseTool* NewSelectTool(kvoView* view)
{
    return new kvoSelectTool(view);
}

BOOL kvoSelectTool::GetShiftLatch()
{
    return s_shiftLatch;
}

void kvoSelectTool::SetShiftLatch(BOOL on)
{
    s_shiftLatch = on;
}

// --- construction ---------------------------------------------------------------------

kvoSelectTool::kvoSelectTool(kvoView* view) : kvoMouseTool(nullptr)
{
    m_pView = view;
    m_nToolId = KVO_TOOL_SELECT;
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_NONE);
    m_bFirstFeedback = TRUE;
    // The suffix operator is called by name because kSelectCaption is a variable and a suffix can
    // only follow a literal. The resting caption is what FinishGesture returns to after a gesture
    // has shown its own text.
    m_strCaption = m_strRestingCaption = operator""_sj(kSelectCaption, std::char_traits<char>::length(kSelectCaption));
    m_bOneShot = FALSE;
    m_bBarControlsOff = FALSE;
}

kvoSelectTool::~kvoSelectTool()
{
    // A tool replaced in the middle of a gesture leaves nothing behind.
    if (m_pView && (m_working.GetCount() > 0 || m_pModifyCopy))
        CancelGesture();
    // CancelGesture sets the pointers it deletes to null, so these deletes do nothing after it has
    // run.
    delete m_pSizeTip;
    m_pSizeTip = nullptr;
    delete m_pRotateFeedback;
    m_pRotateFeedback = nullptr;
    m_working.Clear();
    m_sources.Clear();
}

// --- small helpers ----------------------------------------------------------------------

kvoPaper* kvoSelectTool::CurrentPage() const
{
    return m_pView ? m_pView->GetCurrentPage() : nullptr;
}

kvoGraphicObject* kvoSelectTool::ObjectAt(int x, int y) const
{
    kvoPaper* page = CurrentPage();
    const POINT p{x, y};
    return page ? page->HitTest(&p) : nullptr;
}

// Maps a handle to the object it belongs to. Null, ordinary objects and handles without a parent
// come back unchanged, so callers must still check for null and for the page.
kvoGraphicObject* kvoSelectTool::OwnerOf(kvoGraphicObject* hit)
{
    if (hit && IsHandle(hit) && hit->GetParent())
        return hit->GetParent();
    return hit;
}

BOOL kvoSelectTool::IsPage(const kvoGraphicObject* o)
{
    return o && (o->GetKind() & KVO_KIND_PAPER_BIT);
}

BOOL kvoSelectTool::IsHandle(const kvoGraphicObject* o)
{
    return o && (o->GetKind() & KVO_KIND_HANDLE_BIT);
}

BOOL kvoSelectTool::IsLocked(const kvoGraphicObject* o)
{
    return o && (o->GetFlags() & KVO_LOCKED);
}

// Refills m_working with the page's own children, not with copies. DropSelection and SelectAtPoint
// empty the list again before they return, because DiscardCopies deletes whatever it finds there.
void kvoSelectTool::CollectSelection(BOOL withLocked)
{
    m_working.Clear();
    kvoPaper* page = CurrentPage();
    if (!page)
        return;
    for (int i = 0; i < page->GetChildCount(); ++i) {
        kvoGraphicObject* child = page->GetChild(i);
        if (!child || !child->HasFlags(KVO_SELECTED | KVO_LIVE | KVO_VISIBLE))
            continue;
        if (!withLocked && IsLocked(child))
            continue;
        m_working.Add(child);
    }
}

void kvoSelectTool::InvalidateList(const qelOwnedPtrArray<kvoGraphicObject>& list)
{
    if (m_pView && list.GetCount() > 0)
        m_pView->InvalidateObjects(std::vector<kvoGraphicObject*>(list.begin(), list.end()));
}

// Without a current page the clone is still returned, but it has been put into no page; null means
// there was no source or cloning failed.
kvoGraphicObject* kvoSelectTool::InsertCopyAfter(kvoGraphicObject* source)
{
    kvoPaper* page = CurrentPage();
    kvoGraphicObject* copy = source ? source->Clone() : nullptr;
    if (!copy)
        return nullptr;
    if (page)
        page->InsertChild(page->IndexOfChild(source), copy);
    return copy;
}

void kvoSelectTool::DiscardCopies()
{
    // Both lists are invalidated first, while the copies still exist and can be asked about their
    // area.
    InvalidateList(m_working);
    InvalidateList(m_sources);
    kvoPaper* page = CurrentPage();
    for (kvoGraphicObject* copy : m_working) {
        if (!copy)
            continue;
        // Each copy is detached from its group or page before it is deleted, otherwise the parent
        // would keep a dangling pointer.
        if (auto* parent = copy->GetParent(); parent && (parent->GetKind() & KVO_KIND_GROUP_BIT))
            static_cast<kvoGroup*>(parent)->RemoveChild(copy, 0);
        else if (page)
            page->RemoveChild(copy, 0);
        delete copy;
    }
    m_working.Clear();
    m_sources.Clear();
    // The current handle may belong to a copy that has just been deleted.
    m_pCurrentHandle = nullptr;
}

void kvoSelectTool::SetCaption(const CString& text)
{
    m_strCaption = text;
}

// The common end of a gesture. Setting m_bFirstFeedback tells the next gesture that it has no
// earlier feedback on screen to draw over.
void kvoSelectTool::FinishGesture()
{
    if (m_pView) {
        m_pView->SetDragMode(KVO_DRAG_NONE);
        m_pView->ReleaseMouseCapture();
    }
    m_ptPrev = m_ptCurrent;
    m_bFirstFeedback = TRUE;
    m_strCaption = m_strRestingCaption;
}

// Returns the cursor shown before, so that a caller can save it and hand it back later. If none
// has been recorded, the cursor due at the current point stands in for it. A null cursor leaves
// the viewport as it is but clears the record, so the next call works it out again.
HCURSOR kvoSelectTool::ShowCursor(HCURSOR cursor)
{
    HCURSOR old = m_hShownCursor;
    if (!old) {
        const POINT p = m_ptCurrent;
        old = GetCursor(&p);
    }
    if (m_pView && cursor)
        m_pView->viewport()->setCursor(*cursor);
    m_hShownCursor = cursor;
    return old;
}

POINT kvoSelectTool::ClientPixelOf(const POINT& logical)
{
    POINT p = logical;
    CPoint out;
    if (m_pView)
        m_pView->LogicalToDevice(&out, &p);
    return POINT{out.x, out.y};
}

// --- dispatch ---------------------------------------------------------------------------

void kvoSelectTool::OnLButtonDblClk(UINT nFlags, int x, int y)
{
    m_nLastFlags = nFlags;
    m_ptCurrent = POINT{x, y};
    // OnMouseMove compares against m_ptStart, so moving it here keeps a motionless event after the
    // double click from starting a move.
    if (m_pView)
        m_ptStart = m_ptPrev = POINT{x, y};
}

void kvoSelectTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonDown(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    m_bPressSeen = TRUE;
    if (!m_pView)
        return;
    m_ptStart = POINT{x, y};
    kvoGraphicObject* hit = ObjectAt(x, y);
    if (!hit || IsPage(hit)) {
        BeginRubberBand(nFlags, x, y);
        return;
    }
    if (IsHandle(hit)) {
        kvoGraphicObject* owner = hit->GetParent();
        // A press on a locked object's handle is swallowed: neither the selection nor the drag
        // mode changes here.
        if (!owner || IsLocked(owner))
            return;
        // The vertex test comes first, so a vertex handle of a floor plan moves the vertex instead
        // of scaling the plan.
        if (owner->IndexOfVertexHandle(hit) >= 0)
            BeginVertexDrag(nFlags, x, y);
        else if (owner->GetKind() & KVO_KIND_FLOOR_PLAN_BIT)
            BeginResizeScaled(nFlags, x, y);
        else
            BeginResize(nFlags, x, y);
        return;
    }
    // Mouse message flags have no bit for Alt, so the key is read now and passed on as
    // MK_ALT_AT_PRESS.
    const BOOL alt = IsKeyDownNow(VK_MENU);
    // A plain press on a selected object goes straight to BeginMove and leaves a multiple
    // selection intact. With Alt, SelectAtPoint runs first so that the object stacked above can be
    // picked before the move begins.
    if ((hit->GetFlags() & KVO_SELECTED) && !(nFlags & (MK_SHIFT | MK_CONTROL))) {
        if (alt)
            SelectAtPoint(nFlags | MK_ALT_AT_PRESS, x, y);
        BeginMove(alt ? nFlags | MK_ALT_AT_PRESS : nFlags, x, y);
        return;
    }
    const UINT flags = alt ? nFlags | MK_ALT_AT_PRESS : nFlags;
    SelectAtPoint(flags, x, y);
    BeginMove(flags, x, y);
}

void kvoSelectTool::OnMouseMove(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnMouseMove(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    const int mode = m_pView->GetDragMode();
    if (mode == KVO_DRAG_RUBBER_BAND)
        TrackRubberBand(nFlags, x, y);
    else if (mode == KVO_DRAG_MOVE) {
        // Moves are also replayed by the Shift key handlers, so the button has to be checked here.
        if (!(nFlags & MK_LBUTTON))
            return;
        if (IsOverFavorites(nFlags, x, y))
            ShowFavoritesCursor(nFlags, x, y);
        else {
            // Cleared as soon as the pointer leaves the favorites; otherwise OnLButtonUp would
            // drop there instead of ending the move.
            m_bOverFavorites = FALSE;
            const POINT p{x, y};
            ShowCursor(GetCursor(&p));
        }
        TrackMove(nFlags, x, y);
    } else if (!TrackInheritedGesture(mode, kInheritResize | kInheritRotate | kInheritVertex, nFlags, x, y) &&
               mode == KVO_DRAG_NONE) {
        // Late start of a move when the press itself began no drag. An event still at the press
        // point is ignored: after a press at (100, 100), a move to (101, 100) is the first that
        // can start one.
        if (!(nFlags & MK_LBUTTON) || (x == m_ptStart.x && y == m_ptStart.y))
            return;
        kvoGraphicObject* hit = ObjectAt(x, y);
        if (hit && !IsPage(hit) && !IsHandle(hit) && (hit->GetFlags() & KVO_SELECTED) && !IsLocked(hit))
            BeginMove(nFlags, x, y);
    }
}

void kvoSelectTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnLButtonUp(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    if (!m_pView)
        return;
    const int mode = m_pView->GetDragMode();
    if (mode == KVO_DRAG_RUBBER_BAND)
        EndRubberBand(nFlags, x, y);
    else if (mode == KVO_DRAG_MOVE) {
        // The flag left by the last move decides; the release point is not tested against the
        // favorites again.
        if (m_bOverFavorites)
            DropOnFavorites(nFlags, x, y);
        else
            EndMove(nFlags, x, y);
    } else if (!EndInheritedGesture(mode, kInheritResize | kInheritRotate | kInheritVertex, nFlags, x, y)) {
        kvoGraphicObject* hit = ObjectAt(x, y);
        // SelectAtPoint records m_nPressFlags before it changes the selection. They separate a
        // locked object that was already selected, which this click deselects, from one the press
        // has only just selected, which stays.
        if (hit && IsLocked(hit) && (m_nPressFlags & KVO_SELECTED)) {
            hit->SetFlags(hit->GetFlags() & ~KVO_SELECTED);
            m_pView->OnSelectObject(hit);
        }
        RestoreSavedCursor();
        m_ptPrev = m_ptCurrent;
        m_bFirstFeedback = TRUE;
    }
}

// Selects the object under the pointer unless that would disturb an existing selection: a press on
// a selected object, a locked one, the page, or a frame or centre handle changes nothing. A vertex
// handle passes on to SelectAtPoint, which resolves it to its owner.
void kvoSelectTool::OnRButtonDown(UINT nFlags, int x, int y)
{
    kvoMouseTool::OnRButtonDown(nFlags, x, y);
    m_ptCurrent = POINT{x, y};
    kvoGraphicObject* hit = ObjectAt(x, y);
    if (!hit || IsPage(hit) || IsLocked(hit) || (hit->GetFlags() & KVO_SELECTED))
        return;
    if (IsHandle(hit) && (hit->GetKind() & (KVO_FRAME_HANDLE | KVO_CENTER_HANDLE)))
        return;
    kvoPaper* page = CurrentPage();
    const POINT p{x, y};
    // A selected object keeps the selection even when another one covers it at this point, because
    // each selected child is hit-tested by itself.
    for (int i = 0; page && i < page->GetChildCount(); ++i) {
        kvoGraphicObject* child = page->GetChild(i);
        if (child && (child->GetFlags() & KVO_SELECTED) && child->HitTest(&p))
            return;
    }
    SelectAtPoint(nFlags, x, y);
}

void kvoSelectTool::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (!m_pView)
        return;
    const int mode = m_pView->GetDragMode();
    if (mode == KVO_DRAG_VERTEX || (mode >= KVO_DRAG_RESIZE_SCALED_FIRST && mode <= KVO_DRAG_RESIZE_SCALED_LAST))
        return;
    // Replays a move at the pointer's present position with Shift added, so the running gesture
    // reacts to the key without the mouse moving. The latch lets only the first of the
    // auto-repeated key events through.
    if (nChar == VK_SHIFT && !s_shiftLatch) {
        const QPoint c = m_pView->viewport()->mapFromGlobal(QCursor::pos());
        POINT p{c.x(), c.y()};
        CPoint logical;
        m_pView->DeviceToLogical(&logical, &p);
        OnMouseMove(m_nLastFlags | MK_SHIFT, logical.x, logical.y);
        // Set after the replay, so code called from that move still reads the latch as off through
        // GetShiftLatch.
        s_shiftLatch = TRUE;
    }
}

// Releasing Shift replays the move without the flag, in every drag mode, whereas OnKeyDown skips
// vertex and scaled resize drags. Escape cancels on release, not on press.
void kvoSelectTool::OnKeyUp(UINT nChar, UINT, UINT)
{
    if (!m_pView)
        return;
    if (nChar == VK_SHIFT) {
        const QPoint c = m_pView->viewport()->mapFromGlobal(QCursor::pos());
        POINT p{c.x(), c.y()};
        CPoint logical;
        m_pView->DeviceToLogical(&logical, &p);
        OnMouseMove(m_nLastFlags & ~MK_SHIFT, logical.x, logical.y);
        s_shiftLatch = FALSE;
    } else if (nChar == VK_ESCAPE)
        CancelGesture();
}

void kvoSelectTool::CancelGesture()
{
    if (!m_pView)
        return;
    // Deletes everything in m_working, so the list must hold only copies when a cancel can arrive.
    DiscardCopies();
    AbandonModify();
    delete m_pSizeTip;
    m_pSizeTip = nullptr;
    RestoreSavedCursor();
    m_bOverFavorites = FALSE;
    m_nMoveState = 0;
    // A cancelled gesture changed nothing, so the document keeps its
    // modified state.
    FinishGesture();
    m_pView->Redraw();
}

void kvoSelectTool::AbandonModify()
{
    delete m_pRotateFeedback;
    m_pRotateFeedback = nullptr;
    if (m_pModifyCopy) {
        kvoCareTaker& history = GetCareTaker();
        // The history is asked to cancel only while it is recording a modification. The copy is
        // not deleted here; its pointer is merely dropped below.
        if (history.IsModifying())
            history.CancelModify();
        if (m_pView)
            m_pView->InvalidateObjects({m_pModifySource});
    }
    m_pModifyCopy = nullptr;
    m_pModifySource = nullptr;
    m_pRotateObject = nullptr;
    m_pCurrentHandle = nullptr;
    m_dRotateOffset = 0.0;
}

// --- the drags the drawing tools keep ---------------------------------------------------

void kvoSelectTool::RestoreSavedCursor()
{
    // A saved cursor also marks a copying drag: GetCursor shows the copy cursor in move mode as
    // long as it is set, so clearing it ends that state too.
    if (m_hSavedCursor) {
        ShowCursor(m_hSavedCursor);
        m_hSavedCursor = nullptr;
    }
}

void kvoSelectTool::DropSelection()
{
    // Collected before DeselectAll, since the objects are found by their selected flag and could
    // not be found afterwards. Locked objects are deselected but are not on the list to be
    // invalidated. Callers must have a view.
    CollectSelection(FALSE);
    m_pView->DeselectAll();
    InvalidateList(m_working);
    m_working.Clear();
}

BOOL kvoSelectTool::IsResizeDrag(int mode)
{
    return (mode >= KVO_DRAG_RESIZE_FIRST && mode <= KVO_DRAG_RESIZE_LAST) ||
           (mode >= KVO_DRAG_RESIZE_SCALED_FIRST && mode <= KVO_DRAG_RESIZE_SCALED_LAST);
}

// Forwards a move to the drag that mode stands for, if the caller's gestures mask allows it. FALSE
// means nothing was handled and the caller should go on with its own cases. This tool leaves
// kInheritMove out of its mask because it handles moves itself, with the favorites in mind.
BOOL kvoSelectTool::TrackInheritedGesture(int mode, UINT gestures, UINT nFlags, int x, int y)
{
    if ((gestures & kInheritResize) && mode >= KVO_DRAG_RESIZE_FIRST && mode <= KVO_DRAG_RESIZE_LAST)
        TrackResize(nFlags, x, y);
    else if ((gestures & kInheritResize) && mode >= KVO_DRAG_RESIZE_SCALED_FIRST &&
             mode <= KVO_DRAG_RESIZE_SCALED_LAST)
        TrackResizeScaled(nFlags, x, y);
    else if ((gestures & kInheritMove) && mode == KVO_DRAG_MOVE)
        TrackMove(nFlags, x, y);
    else if ((gestures & kInheritRotate) && mode == KVO_DRAG_ROTATE)
        TrackRotate(nFlags, x, y);
    else if ((gestures & kInheritVertex) && mode == KVO_DRAG_VERTEX)
        TrackVertex(nFlags, x, y);
    else
        return FALSE;
    return TRUE;
}

// Counterpart of TrackInheritedGesture for the release. Both need the same mask, or a drag that
// was tracked would not be ended here.
BOOL kvoSelectTool::EndInheritedGesture(int mode, UINT gestures, UINT nFlags, int x, int y)
{
    if ((gestures & kInheritResize) && mode >= KVO_DRAG_RESIZE_FIRST && mode <= KVO_DRAG_RESIZE_LAST)
        EndResize(nFlags, x, y);
    else if ((gestures & kInheritResize) && mode >= KVO_DRAG_RESIZE_SCALED_FIRST &&
             mode <= KVO_DRAG_RESIZE_SCALED_LAST)
        EndResizeScaled(nFlags, x, y);
    else if ((gestures & kInheritMove) && mode == KVO_DRAG_MOVE)
        EndMove(nFlags, x, y);
    else if ((gestures & kInheritRotate) && mode == KVO_DRAG_ROTATE)
        EndRotate(nFlags, x, y);
    else if ((gestures & kInheritVertex) && mode == KVO_DRAG_VERTEX)
        EndVertexDrag(nFlags, x, y);
    else
        return FALSE;
    return TRUE;
}

// TRUE means that the press is used up, not that a drag has begun: a frame handle that is
// orphaned, locked or also a vertex handle returns TRUE and starts nothing. FALSE lets the caller
// try other kinds of hit.
BOOL kvoSelectTool::PressFrameHandle(kvoGraphicObject* hit, UINT nFlags, int x, int y)
{
    if (!(hit->GetKind() & KVO_FRAME_HANDLE))
        return FALSE;
    kvoGraphicObject* owner = hit->GetParent();
    if (!owner || IsLocked(owner) || owner->IndexOfVertexHandle(hit) >= 0)
        return TRUE;
    if (owner->GetKind() & KVO_KIND_FLOOR_PLAN_BIT)
        BeginResizeScaled(nFlags, x, y);
    else
        BeginResize(nFlags, x, y);
    return TRUE;
}

// As with PressFrameHandle, a locked owner's handle uses up the press without starting the
// rotation.
BOOL kvoSelectTool::PressCentreHandle(kvoGraphicObject* hit, UINT nFlags, int x, int y)
{
    if (!(hit->GetKind() & KVO_CENTER_HANDLE))
        return FALSE;
    kvoGraphicObject* owner = hit->GetParent();
    if (owner && !IsLocked(owner))
        BeginRotate(nFlags, x, y);
    return TRUE;
}

HCURSOR kvoSelectTool::InheritedDragCursor(int mode)
{
    switch (mode) {
    case 3: return kvoResource::CursorCross;
    case 4: return kvoResource::CursorSizeNWSE;
    case 5: return kvoResource::CursorSizeWE;
    case 6: return kvoResource::CursorSizeNESW;
    case 7: return kvoResource::CursorSizeNS;
    case KVO_DRAG_ROTATE: return kvoResource::CursorRotate;
    case KVO_DRAG_MOVE: return kvoResource::CursorMove;
    default: return nullptr;
    }
}

// --- cursors ---------------------------------------------------------------------------

HCURSOR kvoSelectTool::GetCursor(const POINT* logical)
{
    if (!m_pView || !CurrentPage() || !logical)
        return nullptr;
    // A running drag decides the cursor before any hit test, so it stays steady while the pointer
    // crosses other objects.
    switch (m_pView->GetDragMode()) {
    case 3: return kvoResource::CursorCross;
    case 4:
    case 104: return kvoResource::CursorSizeNWSE;
    case 5:
    case 105: return kvoResource::CursorSizeWE;
    case 6:
    case 106: return kvoResource::CursorSizeNESW;
    case 7:
    case 107: return kvoResource::CursorSizeNS;
    case KVO_DRAG_ROTATE: return kvoResource::CursorRotate;
    // A copying drag keeps the copy cursor from the first Ctrl move to the release.
    case KVO_DRAG_MOVE: return m_hSavedCursor ? kvoResource::CursorCopy : kvoResource::CursorMove;
    case 1009: return kvoResource::CursorCross;
    default: break;
    }
    kvoGraphicObject* hit = ObjectAt(logical->x, logical->y);
    if (!hit || IsPage(hit) || IsLocked(hit))
        return kvoResource::CursorArrow;
    if (IsHandle(hit))
        return GetHandleCursor(static_cast<kvoHandle*>(hit));
    return (hit->GetFlags() & KVO_SELECTED) ? kvoResource::CursorMove : kvoResource::CursorArrow;
}

HCURSOR kvoSelectTool::GetHandleCursor(kvoHandle* handle)
{
    kvoGraphicObject* o = handle ? handle->GetParent() : nullptr;
    if (!o)
        return kvoResource::CursorArrow;
    const int i = o->IndexOfFrameHandle(handle);
    const BOOL frame = (handle->GetKind() & KVO_FRAME_HANDLE) != 0 && i >= 0;
    const int angle = TruncToInt(o->GetRotationAngle());
    // Multiples of 180 degrees need no correction, because opposite directions share one resize
    // cursor and the plain table below already fits.
    if ((o->GetKind() & KVO_KIND_RECT_BIT) && frame && angle % 180 != 0) {
        // The direction of each frame handle before rotation, in degrees, indexed by handle
        // number; opposite handles lie 180 apart.
        static const int base[8] = {315, 270, 225, 180, 135, 90, 45, 0};
        // Adds the rotation and brings the result into 0 to 359, for negative angles too; 64 bits
        // keep the sum from overflowing. Handle 0 at 90 degrees gives 90 + 315 + 360 = 765, which
        // is 45, so its NWSE cursor becomes NESW.
        const int d = int(((int64_t(angle) + base[i & 7] + 360) % 360 + 360) % 360);
        if (d <= 23 || (d >= 159 && d <= 203) || d >= 339)
            return kvoResource::CursorSizeNS;
        if ((d >= 24 && d <= 68) || (d >= 204 && d <= 248))
            return kvoResource::CursorSizeNESW;
        if ((d >= 69 && d <= 113) || (d >= 249 && d <= 293))
            return kvoResource::CursorSizeWE;
        // What remains is 114 to 158 and 294 to 338.
        return kvoResource::CursorSizeNWSE;
    }
    if (frame) {
        // Handles i and i + 4 face each other, so four cursors serve all eight.
        switch (i % 4) {
        case 0: return kvoResource::CursorSizeNWSE;
        case 1: return kvoResource::CursorSizeWE;
        case 2: return kvoResource::CursorSizeNESW;
        default: return kvoResource::CursorSizeNS;
        }
    }
    if (handle->GetKind() & KVO_CENTER_HANDLE)
        return kvoResource::CursorRotate;
    return kvoResource::CursorVertex;
}

// --- click selection ----------------------------------------------------------------------

void kvoSelectTool::SelectAtPoint(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    kvoPaper* page = CurrentPage();
    const POINT p{x, y};
    kvoGraphicObject* choice = nullptr;
    if ((nFlags & MK_ALT_AT_PRESS) && page) {
        // Repeated Alt-clicks step upwards through the stack under the point.
        kvoGraphicObject* first = nullptr;
        BOOL passedSelected = FALSE;
        // Looks for the first object under the point that comes after a selected one. With A, B
        // and C stacked and B selected, C is chosen. With C selected nothing follows it, so the
        // search wraps to A, kept in first. If the only object there is already selected, the
        // ordinary hit test below decides.
        for (int i = 0; i < page->GetChildCount() && !choice; ++i) {
            kvoGraphicObject* child = page->GetChild(i);
            if (!child || !child->HasFlags(KVO_VISIBLE | KVO_LIVE))
                continue;
            kvoGeometryData* g = child->GetGeometry();
            if (!g || !g->PtInPolygon(&p))
                continue;
            if (passedSelected) {
                choice = child;
                break;
            }
            if (!first)
                first = child;
            if (child->GetFlags() & KVO_SELECTED)
                passedSelected = TRUE;
        }
        if (!choice && first && !(first->GetFlags() & KVO_SELECTED))
            choice = first;
    }
    if (!choice)
        choice = ObjectAt(x, y);

    m_ptStart = m_ptPrev = p;
    // Any gesture in progress is dropped here; BeginMove has to come after this call, as in
    // OnLButtonDown.
    m_pView->SetDragMode(KVO_DRAG_NONE);
    m_pView->ReleaseMouseCapture();

    if (!choice || IsPage(choice)) {
        // The list must be taken before DeselectAll clears the flags it is built from. Locked
        // objects are included so that they are repainted as well.
        CollectSelection(TRUE);
        m_pView->DeselectAll();
        InvalidateList(m_working);
        m_pView->viewport()->update();
        m_working.Clear();
        return;
    }
    kvoGraphicObject* obj = OwnerOf(choice);
    // Must be read before SelectObject below, because OnLButtonUp needs the state from before the
    // click.
    m_nPressFlags = obj->GetFlags();
    // Without Shift or Ctrl an unselected object replaces the selection, while one already
    // selected leaves the others selected. With either key the object is only added; nothing is
    // deselected here.
    if (!(nFlags & (MK_SHIFT | MK_CONTROL))) {
        if (!(obj->GetFlags() & KVO_SELECTED)) {
            CollectSelection(TRUE);
            m_pView->DeselectAll();
            InvalidateList(m_working);
            m_working.Clear();
        }
        m_pView->SelectObject(obj, FALSE);
    } else if (!(obj->GetFlags() & KVO_SELECTED))
        m_pView->SelectObject(obj, FALSE);
    m_pView->OnSelectObject(obj);
    if (obj->GetFlags() & KVO_SELECTED) {
        // Handles and frame are drawn straight onto the window surface ahead of the next paint.
        // OnPrepareDC has to run first, since objects draw in logical coordinates.
        CClientDC dc(m_pView->GetWindowSurface());
        m_pView->OnPrepareDC(&dc);
        obj->DrawHandle(&dc);
        obj->DrawFrame(&dc, &kvoFeedbackLine);
        m_pView->InvalidateObjects({obj});
        m_pView->viewport()->update();
    }
    if (IsLocked(obj)) {
        kvoShellServices* shell = GetShellServices();
        shell->LoadGuidanceFlag();
        if (shell->GetGuidanceFlag()) {
            const BOOL dontShowAgain = GetOutputServices()->RunItemLockedMessage();
            // The message returns TRUE for "don't show again" while the flag means "show", hence
            // the inversion.
            shell->SetGuidanceFlag(!dontShowAgain);
            shell->SaveGuidanceFlag();
            shell->UpdateGuidanceMenu();
        }
    }
}

// --- rubber band ---------------------------------------------------------------------------

void kvoSelectTool::BeginRubberBand(UINT, int x, int y)
{
    if (!m_pView)
        return;
    BeginAt(x, y);
    m_pView->SetDragMode(KVO_DRAG_RUBBER_BAND);
    // The old selection goes at the press, whatever modifier keys are held.
    m_pView->DeselectAll();
    m_pView->Redraw();
    m_pView->SetMouseCapture();
}

void kvoSelectTool::TrackRubberBand(UINT, int x, int y)
{
    if (!m_pView)
        return;
    m_ptCurrent = POINT{x, y};
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    // From the second move on, the previous rectangle is drawn again before the new one. On the
    // first move m_ptPrev belongs to no drawn rectangle, so that step is skipped.
    if (!m_bFirstFeedback) {
        const RECT old{m_ptStart.x, m_ptStart.y, m_ptPrev.x, m_ptPrev.y};
        kvoFeedbackLine.DrawRect(&dc, &old);
    }
    const RECT now{m_ptStart.x, m_ptStart.y, m_ptCurrent.x, m_ptCurrent.y};
    kvoFeedbackLine.DrawRect(&dc, &now);
    m_ptPrev = m_ptCurrent;
    m_bFirstFeedback = FALSE;
    m_pView->viewport()->update();
}

void kvoSelectTool::EndRubberBand(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    m_ptCurrent = POINT{x, y};
    m_pView->DeselectAll();
    // Puts the corners in order, as the band may be pulled in any direction: from (300, 200) to
    // (100, 250) gives left 100, top 200, right 300, bottom 250.
    RECT r{std::min(m_ptStart.x, x), std::min(m_ptStart.y, y), std::max(m_ptStart.x, x), std::max(m_ptStart.y, y)};
    kvoPaper* page = CurrentPage();
    // Only a release exactly at the start counts as a click. A band with no height but some width
    // still selects by rectangle.
    if (r.right == r.left && r.bottom == r.top) {
        kvoGraphicObject* hit = OwnerOf(ObjectAt(x, y));
        if (hit && !IsPage(hit)) {
            if ((nFlags & (MK_SHIFT | MK_CONTROL)) && (hit->GetFlags() & KVO_SELECTED))
                hit->SetFlags(hit->GetFlags() & ~KVO_SELECTED);
            else
                m_pView->SelectObject(hit, FALSE);
        }
    } else if (page) {
        // Goes over the last rectangle once more, as TrackRubberBand does; without a tracked move
        // none was drawn.
        if (!m_bFirstFeedback) {
            CClientDC dc(m_pView->GetWindowSurface());
            m_pView->OnPrepareDC(&dc);
            const RECT old{m_ptStart.x, m_ptStart.y, m_ptPrev.x, m_ptPrev.y};
            kvoFeedbackLine.DrawRect(&dc, &old);
        }
        // Only the page's direct children are tested, and locked ones are not left out.
        for (int i = 0; i < page->GetChildCount(); ++i) {
            kvoGraphicObject* child = page->GetChild(i);
            if (child && child->HasFlags(KVO_VISIBLE | KVO_LIVE) && child->HitTestRect(&r, TRUE))
                m_pView->SelectObject(child, FALSE);
        }
    }
    // Has to follow the drawing above, because it resets m_ptPrev and m_bFirstFeedback, which that
    // step reads.
    FinishGesture();
    m_pView->Redraw();
}
