// Resizing by the frame handles, and the floor-plan resize with its scale tip.
#include "drawing/view/kvoSelectTool.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoHandle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoPaletteServices.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "drawing/view/qelToolTip.h"
#include "platform/ui/MessageBox.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>

namespace {

// Scale denominators, the n of 1:n. The order must stay ascending, because SnapToPlanScale takes
// the entries on either side of the nearest one as the next larger and the next smaller plan.
const int kCoarse[] = {10,  15,  20,  30,  40,  50,   60,   70,   80,   90,   100,  110,  120,  130,  140,  150,
                       200, 300, 400, 500, 600, 800, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};
// Holds each coarse entry too, so pressing Shift adds stops between them and takes none away.
const int kFine[] = {10,   15,   20,   25,   30,   35,   40,   45,   50,   55,   60,   65,   70,   75,
                     80,   85,   90,   95,   100,  110,  120,  125,  130,  135,  140,  145,  150,  155,
                     160,  165,  170,  175,  180,  185,  190,  195,  200,  250,  300,  350,  400,  450,
                     500,  550,  600,  700,  800,  900,  1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500,
                     5000, 5500, 6000, 6500, 7000, 7500, 8000, 8500, 9000, 9500, 10000};

// A hundred logical units make one centimetre. The integer division by 10 comes first and cuts to
// whole tenths, so printf has nothing left to round: 1239 becomes 123 and then "12.3", not "12.4".
CString Centimetres(int logical)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", (logical / 10) / 10.0);
    return CString(buf);
}

// The size comes from the bounding rectangle, so a turned object reports its enclosing box. With a
// null object the rectangle stays zero and the caption shows 0.0 for both sides.
CString SizeCaption(kvoGraphicObject* o)
{
    RECT r{0, 0, 0, 0};
    if (o)
        o->GetBoundRect(&r);
    return "サイズ変更"_sj + " 幅: "_sj + Centimetres(r.right - r.left) + "㎝ 高さ: "_sj +
           Centimetres(r.bottom - r.top) + "㎝"_sj;
}

BOOL IsImage(const kvoGraphicObject* o)
{
    return o && (o->GetKind() & KVO_KIND_PICTURE_BIT);
}

// The handle of copy that stands where handle stands on its object.
kvoHandle* MatchingHandle(kvoGraphicObject* copy, kvoHandle* handle)
{
    kvoGraphicObject* owner = handle ? handle->GetParent() : nullptr;
    if (!copy || !owner)
        return nullptr;
    // The turning centre is dragged on the copy's own centre handle.
    if (handle == owner->GetCenterHandle())
        return copy->GetCenterHandle();
    // Handles are matched by index, never by position. This relies on a copy having its vertex and
    // frame handles in the same order as its source.
    const int v = owner->IndexOfVertexHandle(handle);
    if (v >= 0)
        return copy->GetVertexHandle(v);
    return copy->GetFrameHandle(owner->IndexOfFrameHandle(handle));
}


} // namespace

const int* kvoSelectTool::CoarsePlanScales(int* count)
{
    *count = int(std::size(kCoarse));
    return kCoarse;
}

const int* kvoSelectTool::FinePlanScales(int* count)
{
    *count = int(std::size(kFine));
    return kFine;
}

// Opposite frame handles share a mode because of the i % 4: handles 2 and 6 both give 6 on a plain
// rectangle-based object and 106 on a floor plan. Objects that are not rectangle-based, and a null
// or parentless handle, get KVO_DRAG_RESIZE_FIRST. So does a handle outside the frame, except on a
// floor plan, where it gives 107, the same value as frame handles 3 and 7.
int kvoSelectTool::GetResizeMode(kvoHandle* handle)
{
    kvoGraphicObject* o = handle ? handle->GetParent() : nullptr;
    if (!o)
        return KVO_DRAG_RESIZE_FIRST;
    const int i = o->IndexOfFrameHandle(handle);
    const BOOL frame = (handle->GetKind() & KVO_FRAME_HANDLE) && i >= 0;
    const BOOL rectBased = (o->GetKind() & KVO_KIND_RECT_BIT) != 0;
    const BOOL plan = rectBased && (o->GetKind() & KVO_KIND_FLOOR_PLAN_BIT);
    if (!rectBased)
        return KVO_DRAG_RESIZE_FIRST;
    if (!frame)
        return plan ? 107 : KVO_DRAG_RESIZE_FIRST;
    return (plan ? 104 : 4) + i % 4;
}

// --- plain resize -----------------------------------------------------------------------------

void kvoSelectTool::CollectResizeSources(kvoGraphicObject* owner, kvoHandle* handle)
{
    CollectSelection(FALSE);
    const int index = owner->IndexOfFrameHandle(handle);
    // Even frame indices are the corners and resize only the object whose handle was pressed. Side
    // handles, and handles outside the frame with index -1, take the whole selection along.
    if (index >= 0 && index % 2 == 0)
        m_sources.Add(owner);
    else
        for (kvoGraphicObject* o : m_working)
            m_sources.Add(o);
    // An empty selection still leaves the pressed object to resize, so m_sources is not empty
    // after this call.
    if (m_sources.GetCount() == 0)
        m_sources.Add(owner);
}

// The drag works on copies placed beside their sources, and the sources keep their geometry until
// EndResize commits or discards. Each source gets one copy, added in the same order, and EndResize
// depends on that pairing when it walks both lists by index.
void kvoSelectTool::BeginResize(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    m_pView->SetMouseCapture();
    BeginAt(x, y);
    kvoGraphicObject* hit = ObjectAt(x, y);
    m_pCurrentHandle = IsHandle(hit) ? static_cast<kvoHandle*>(hit) : nullptr;
    m_pView->SetDragMode(GetResizeMode(m_pCurrentHandle));
    m_working.Clear();
    m_sources.Clear();
    kvoGraphicObject* owner = m_pCurrentHandle ? m_pCurrentHandle->GetParent() : nullptr;
    if (owner && !IsPage(owner)) {
        CollectResizeSources(owner, m_pCurrentHandle);
        m_working.Clear();
        // The pressed handle belongs to the source. From here on m_pCurrentHandle must point at
        // the matching handle of the owner's copy, since TrackResize finds the dragged object
        // through the handle's parent.
        kvoHandle* ownHandle = m_pCurrentHandle;
        m_pCurrentHandle = nullptr;
        for (kvoGraphicObject* source : m_sources) {
            kvoGraphicObject* copy = InsertCopyAfter(source);
            m_working.Add(copy);
            kvoHandle* drag = MatchingHandle(copy, ownHandle);
            if (source == owner)
                m_pCurrentHandle = drag;
            copy->BeginTrack(m_pView->GetDragMode(), drag);
        }
        // If the owner's copy gave no matching handle, the first copy's handle leads the drag
        // instead.
        if (!m_pCurrentHandle && m_working.GetCount() > 0)
            m_pCurrentHandle = MatchingHandle(m_working.GetAt(0), ownHandle);
    }
    SetCaption("サイズ変更"_sj);
    // The drag starts from the handle's centre and not from the pointer. A press slightly off
    // centre is therefore made up by the TrackResize call below, which moves the edge to the
    // snapped pointer.
    if (m_pCurrentHandle)
        m_pCurrentHandle->GetCenter(&m_ptPrev);
    const POINT p{x, y};
    m_ptCurrent = SnapPoint(nFlags, &p);
    m_pView->Redraw();
    TrackResize(nFlags, x, y);
}

void kvoSelectTool::TrackResize(UINT nFlags, int x, int y)
{
    if (!m_pView || !m_pCurrentHandle)
        return;
    const POINT p{x, y};
    m_ptCurrent = SnapPoint(nFlags, &p);
    // With snapping on, many mouse moves end on the same point; these are dropped before any
    // drawing surface is set up.
    if (m_ptCurrent.x == m_ptPrev.x && m_ptCurrent.y == m_ptPrev.y)
        return;
    kvoGraphicObject* owner = m_pCurrentHandle->GetParent();
    const int index = owner ? owner->IndexOfFrameHandle(m_pCurrentHandle) : -1;
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    for (kvoGraphicObject* copy : m_working) {
        // Each copy is moved by its own handle of the same index, so all of them get the same
        // displacement on the same side. Without a frame index there is no counterpart to look up,
        // and only the copy that owns the current handle is tracked.
        kvoGraphicObject* handle = index >= 0 ? copy->GetFrameHandle(index) : static_cast<kvoGraphicObject*>(m_pCurrentHandle);
        if (copy != owner && index < 0)
            continue;
        copy->Track(&m_ptPrev, &m_ptCurrent, nFlags, handle, &dc);
    }
    SetCaption(SizeCaption(owner));
    // Advanced only after the loop, because each copy must see the same previous point.
    m_ptPrev = m_ptCurrent;
    m_pView->viewport()->update();
}

namespace {

// The question before an image loses its aspect ratio; TRUE to go on.
BOOL ConfirmAspectChange()
{
    return AfxMessageBox("画像ファイルの縦横比が変更されます。よろしいですか？"_sj,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

// Ends in one of three ways: the copies are dropped, there was nothing to resize, or CommitResize
// puts the copies in the place of the sources.
void kvoSelectTool::EndResize(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    m_ptCurrent = POINT{x, y};
    (void)nFlags;
    kvoGraphicObject* owner = m_pCurrentHandle ? m_pCurrentHandle->GetParent() : nullptr;
    const int index = owner ? owner->IndexOfFrameHandle(m_pCurrentHandle) : -1;
    const int mode = m_pView->GetDragMode();
    BOOL ask = FALSE;
    // Odd indices are the side handles, which stretch one dimension only. One image source with a
    // kept ratio of 0.0 is enough to raise the question, and it is asked once for the whole
    // selection.
    if (index >= 0 && index % 2 == 1)
        for (kvoGraphicObject* source : m_sources)
            if (IsImage(source) && source->GetKeptAspectRatio() == 0.0)
                ask = TRUE;
    // A handle pressed and let go on the spot (the centre handle above all)
    // changed nothing: no step, no modified mark; nor does a refused change.
    const bool onTheSpot = m_ptCurrent.x == m_ptStart.x && m_ptCurrent.y == m_ptStart.y;
    // The test for a release on the spot comes first, so a mere click never brings up the
    // question. EndTrack closes the tracking that BeginResize opened on each copy before the
    // copies are discarded.
    if (m_working.GetCount() > 0 && (onTheSpot || (ask && !ConfirmAspectChange()))) {
        for (kvoGraphicObject* copy : m_working)
            copy->EndTrack(mode, nullptr);
        DiscardCopies();
        FinishGesture();
        m_pView->Redraw();
        return;
    }
    if (m_working.GetCount() == 0) {
        m_pCurrentHandle = nullptr;
        FinishGesture();
        m_pView->Redraw();
        return;
    }
    // Carries the ratio setting over from the source at the same index; this holds only while the
    // two lists run in parallel.
    for (int i = 0; i < m_working.GetCount(); ++i)
        if (IsImage(m_working.GetAt(i)))
            m_working.GetAt(i)->SetKeptAspectRatio(m_sources.GetAt(i)->GetKeptAspectRatio());
    // Objects that lay out their content while drawing bring it up to date here.
    QImage scratch(1, 1, QImage::Format_RGB32);
    // The one-pixel image merely gives OnDraw a device to work on; the pixels are thrown away.
    // OnDraw has to follow EndTrack so that the content is laid out for the final size.
    CDC mem;
    mem.CreateForImage(&scratch);
    m_pView->OnPrepareDC(&mem);
    CommitResize([&](kvoGraphicObject* copy) {
        copy->EndTrack(mode, nullptr);
        copy->OnDraw(&mem);
    });
}

// Swaps sources for copies in the history and on screen, then resets the gesture's state. The
// callback lets each kind of resize finish its copies in its own way, and it runs inside the undo
// group, after the copy has been recorded.
void kvoSelectTool::CommitResize(const std::function<void(kvoGraphicObject*)>& finishCopy)
{
    {
        // The inner scope ends the group before the new areas are invalidated and the lists
        // cleared. Removals and additions share one group, so that the exchange counts as a single
        // step.
        kvoCareTaker& history = GetCareTaker();
        kvoUndoGroup step(history);
        for (kvoGraphicObject* source : m_sources) {
            source->SetFlags(source->GetFlags() & ~KVO_LIVE);
            history.RecordRemoved(source);
        }
        InvalidateList(m_sources);
        for (kvoGraphicObject* copy : m_working) {
            history.RecordAdded(copy);
            finishCopy(copy);
        }
    }
    // Done after the callbacks, since only then do the copies have their final bounds; the old
    // areas were invalidated above through the sources.
    InvalidateList(m_working);
    m_working.Clear();
    m_sources.Clear();
    m_pCurrentHandle = nullptr;
    m_pView->SetModifiedFlag(TRUE);
    FinishGesture();
    m_pView->Redraw();
}

// --- floor-plan resize -------------------------------------------------------------------------

void kvoSelectTool::BeginResizeScaled(UINT nFlags, int x, int y)
{
    if (!m_pView)
        return;
    m_pView->SetMouseCapture();
    BeginAt(x, y);
    kvoGraphicObject* hit = ObjectAt(x, y);
    kvoHandle* ownHandle = IsHandle(hit) ? static_cast<kvoHandle*>(hit) : nullptr;
    m_pCurrentHandle = nullptr;
    m_pView->SetDragMode(GetResizeMode(ownHandle));
    m_working.Clear();
    m_sources.Clear();
    kvoGraphicObject* owner = ownHandle ? ownHandle->GetParent() : nullptr;
    kvoPaper* page = CurrentPage();
    if (!owner || IsPage(owner) || !page)
        return;
    CollectResizeSources(owner, ownHandle);
    m_working.Clear();
    for (kvoGraphicObject* source : m_sources) {
        kvoGraphicObject* copy = nullptr;
        // Only the owner's copy goes in right after its source; the others are added to the page
        // as further children. A clone that fails is skipped, so here m_working can be shorter
        // than m_sources and must not be paired with it by index.
        if (source == owner)
            copy = InsertCopyAfter(source);
        else if ((copy = source->Clone()) != nullptr)
            page->AddChild(copy);
        if (!copy)
            continue;
        m_working.Add(copy);
        kvoHandle* drag = MatchingHandle(copy, ownHandle);
        if (source == owner)
            m_pCurrentHandle = drag;
        copy->BeginTrack(m_pView->GetDragMode(), drag);
        copy->SetFlags(copy->GetFlags() | KVO_VISIBLE);
    }
    SetCaption("サイズ変更"_sj);
    if (m_pCurrentHandle)
        m_pCurrentHandle->GetCenter(&m_ptPrev);
    const POINT p{x, y};
    m_ptCurrent = SnapPoint(nFlags, &p);

    // The tip is owned by the tool and replaced at each start. Its text is a placeholder until
    // ShowScaleTip writes the real scale.
    delete m_pSizeTip;
    m_pSizeTip = new qelToolTip;
    m_pSizeTip->Create(m_pView->viewport(), 0, 0, "あいうえ"_sj, 0, 500);

    kvoGraphicObject* plan = m_pCurrentHandle ? m_pCurrentHandle->GetParent() : nullptr;
    kvoGraphicObject* floor = plan ? GetPaletteServices()->GetFloorPlanCurrentFloor(plan) : nullptr;
    RECT pr{0, 0, 0, 0}, fr{0, 0, 0, 0};
    if (plan)
        plan->GetBoundRect(&pr);
    if (floor)
        floor->GetBoundRect(&fr);
    // Ratio of the whole plan to its current floor, per axis. A plan 3000 wide around a floor 2000
    // wide gives 1.5, which GetPlanScale divides out and SnapToPlanScale multiplies back in.
    const double fw = double(fr.right - fr.left), fh = double(fr.bottom - fr.top);
    // Without a floor the plan stands for itself, so the scale stays defined.
    m_dScaleX = fw != 0.0 ? double(pr.right - pr.left) / fw : 1.0;
    m_dScaleY = fh != 0.0 ? double(pr.bottom - pr.top) / fh : 1.0;
}

// Returns the n of 1:n, rounded to a multiple of 5, or 0 when it cannot be worked out. With a
// bound width of 3000, m_dScaleX 1.5 and planW 95000, a is 2000 and 47.5 is cut to 47; the
// remainder 2 rounds down to 45. A planW of 97000 gives 48, and the remainder 3 rounds up to 50.
int kvoSelectTool::GetPlanScale(kvoGraphicObject* plan)
{
    if (!plan || m_dScaleX == 0.0)
        return 0;
    int planW = 0, planH = 0;
    GetPaletteServices()->GetFloorPlanSize(plan, &planW, &planH);
    RECT r;
    plan->GetBoundRect(&r);
    const int a = TruncToInt(double(r.right - r.left) / m_dScaleX);
    if (a == 0 || planW == 0)
        return 0;
    const int n = TruncToInt(1.0 / (double(a) / double(planW)));
    const int rem = n % 5;
    return rem < 3 ? n - rem : n + (5 - rem);
}

// Replaces the pointer by the corner position that gives the plan a listed scale. Only the nearest
// list entry and its two neighbours are candidates, so one mouse move shifts the scale by a small
// step. Side handles return the pointer unchanged.
POINT kvoSelectTool::SnapToPlanScale(UINT nFlags, int x, int y, kvoGraphicObject* plan)
{
    if (!plan || !m_pCurrentHandle)
        return POINT{x, y};
    int count = 0;
    const int* list = (nFlags & MK_SHIFT) ? FinePlanScales(&count) : CoarsePlanScales(&count);
    const int n = GetPlanScale(plan);
    // The strict comparison keeps the earlier entry on a tie: for n = 25 the coarse list gives 20,
    // not 30.
    int k = count - 1;
    for (int i = 0; i < count; ++i)
        if (std::abs(list[i] - n) < std::abs(list[k] - n))
            k = i;
    int planW = 0, planH = 0;
    GetPaletteServices()->GetFloorPlanSize(plan, &planW, &planH);
    // At either end of the list the missing neighbour is replaced by the entry itself.
    const int denoms[3] = {list[k > 0 ? k - 1 : k], list[k], list[k < count - 1 ? k + 1 : k]};
    int w[3], h[3]; // larger, mid, smaller
    for (int j = 0; j < 3; ++j) {
        // The inner cut fixes the floor's size in whole units before the margin factor is applied.
        // For planW 10000, factor 1.5 and denominators 40, 50 and 60, the floor is 250, 200 and
        // 166 wide and the plan 375, 300 and 249.
        w[j] = TruncToInt(TruncToInt(double(planW) / denoms[j]) * m_dScaleX);
        h[j] = TruncToInt(TruncToInt(double(planH) / denoms[j]) * m_dScaleY);
    }
    RECT r;
    plan->GetBoundRect(&r);
    const int i = plan->IndexOfFrameHandle(m_pCurrentHandle);
    int cx[3], cy[3];
    for (int j = 0; j < 3; ++j) {
        // The corner opposite the dragged one stays fixed, and the candidate size is laid off from
        // it. Index 0 is the top left corner, 2 bottom left, 4 bottom right and 6 top right.
        switch (i) {
        case 0: cx[j] = r.right - w[j]; cy[j] = r.bottom - h[j]; break;
        case 2: cx[j] = r.right - w[j]; cy[j] = r.top + h[j]; break;
        case 4: cx[j] = r.left + w[j]; cy[j] = r.top + h[j]; break;
        case 6: cx[j] = r.left + w[j]; cy[j] = r.bottom - h[j]; break;
        default: return POINT{x, y};
        }
    }
    // Picks the candidate nearest to the pointer. For 375, 300 and 249 with the pointer at 340 the
    // distances are 35, 40 and 91, so 375 wins.
    auto choose = [](const int c[3], int ref) {
        const int dl = std::abs(c[0] - ref), dm = std::abs(c[1] - ref), ds = std::abs(c[2] - ref);
        if (ds > dm)
            return dm > dl ? c[0] : c[1];
        return dl > ds ? c[2] : c[0];
    };
    return POINT{choose(cx, x), choose(cy, y)};
}

void kvoSelectTool::TrackResizeScaled(UINT nFlags, int x, int y)
{
    if (!m_pView || !m_pCurrentHandle)
        return;
    kvoGraphicObject* plan = m_pCurrentHandle->GetParent();
    kvoPaletteServices* palettes = GetPaletteServices();
    palettes->UpdateFloorPlanScale(plan);
    m_ptCurrent = SnapToPlanScale(nFlags, x, y, plan);
    const int index = plan->IndexOfFrameHandle(m_pCurrentHandle);
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    SetCaption(SizeCaption(plan));
    // Keeps the old point for the Track calls below, because m_ptPrev is moved on before them.
    const POINT prev = m_ptPrev;
    m_ptPrev = m_ptCurrent;
    palettes->UpdateFloorPlanScale(plan);
    RECT r;
    plan->GetBoundRect(&r);
    // The tip follows the dragged corner; the top left one serves for index 0 and for handles that
    // are not corners.
    POINT corner{r.left, r.top};
    switch (index) {
    case 2: corner = POINT{r.left, r.bottom}; break;
    case 4: corner = POINT{r.right, r.bottom}; break;
    case 6: corner = POINT{r.right, r.top}; break;
    default: break;
    }
    ShowScaleTip(nFlags, &corner);
    for (kvoGraphicObject* copy : m_working) {
        // For a floor plan Shift has already done its work by choosing the fine scale list, so it
        // is hidden from the plan's own Track; other objects still see it.
        const UINT flags = (copy->GetKind() & KVO_KIND_FLOOR_PLAN_BIT) ? nFlags & ~MK_SHIFT : nFlags;
        copy->Track(&prev, &m_ptCurrent, flags, copy->GetFrameHandle(index), &dc);
    }
    m_pView->viewport()->update();
}

// Moves and repaints the tip only when its place or text differs, which spares needless redraws
// while the scale stays the same. It is moved before it is first shown, so it does not appear in
// the wrong place.
void kvoSelectTool::ShowScaleTip(UINT, const POINT* corner)
{
    if (!m_pSizeTip || !m_pCurrentHandle || !corner || !m_pView)
        return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", GetPlanScale(m_pCurrentHandle->GetParent()));
    const CString text = "縮尺 1："_sj + CString(buf);
    const POINT p = ClientPixelOf(*corner);
    const int w = m_pSizeTip->width(), h = m_pSizeTip->height();
    kvoGraphicObject* plan = m_pCurrentHandle->GetParent();
    QPoint at(p.x, p.y);
    // Pushes the tip outwards from the corner by its own size and a gap of 5 pixels. With the
    // corner at (200, 100) and a tip of 80 by 20, index 0 gives (115, 75) and index 4 gives (205,
    // 125).
    switch (plan ? plan->IndexOfFrameHandle(m_pCurrentHandle) : -1) {
    case 0: at = QPoint(p.x - w - 5, p.y - h - 5); break;
    case 2: at = QPoint(p.x - w - 5, p.y + h + 5); break;
    case 4: at = QPoint(p.x + 5, p.y + h + 5); break;
    case 6: at = QPoint(p.x + 5, p.y - h - 5); break;
    default: break;
    }
    const bool moved = m_pSizeTip->pos() != at;
    if (moved)
        m_pSizeTip->move(at);
    const bool changed = !(m_pSizeTip->GetText() == text);
    if (changed)
        m_pSizeTip->SetText(text);
    if (m_pSizeTip->isHidden())
        m_pSizeTip->show();
    if (moved || changed)
        m_pSizeTip->repaint();
}

void kvoSelectTool::EndResizeScaled(UINT, int x, int y)
{
    if (!m_pView)
        return;
    m_ptCurrent = POINT{x, y};
    // The tip goes before the question can open, and the null pointer lets the next gesture delete
    // it again without harm.
    delete m_pSizeTip;
    m_pSizeTip = nullptr;
    const int mode = m_pView->GetDragMode();
    kvoGraphicObject* owner = m_pCurrentHandle ? m_pCurrentHandle->GetParent() : nullptr;
    const int index = owner ? owner->IndexOfFrameHandle(m_pCurrentHandle) : -1;
    BOOL ask = FALSE;
    if (index >= 0 && index % 2 == 1)
        for (kvoGraphicObject* copy : m_working)
            if (IsImage(copy) && copy->GetKeptAspectRatio() == 1.0)
                ask = TRUE;
    // An empty list takes the same way out as a refused change: the loop does nothing and the
    // gesture is still closed.
    if ((ask && !ConfirmAspectChange()) || m_working.GetCount() == 0) {
        for (kvoGraphicObject* copy : m_working)
            copy->EndTrack(mode, nullptr);
        DiscardCopies();
        FinishGesture();
        m_pView->Redraw();
        return;
    }
    CommitResize([&](kvoGraphicObject* copy) {
        copy->SetFlags(copy->GetFlags() | KVO_VISIBLE);
        copy->EndTrack(mode, nullptr);
    });
}
