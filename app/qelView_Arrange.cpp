// The view's arrangement commands: the six alignments, both flips, the four
// stacking orders, rotate by angle and vertex delete. They follow the
// editing commands' rules: locked objects are left where they are, each
// command records at most one undo step, and a selection of locked objects
// alone changes nothing.

#include "app/qelCustomScaleDialog.h"
#include "app/qelRotateDialog.h"
#include "app/qelView.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoGraphics.h"
#include "drawing/model/kvoImage.h"
#include "drawing/model/kvoImageDraw.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoPolygon.h"
#include "drawing/model/qelQVTObject.h"
#include "platform/image/CBaseImage.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "resources/ViewMenus.h"

#include <QDialog>

#include <algorithm>
#include <cstdint>

namespace {

// MoveTo's anchors.
constexpr int kAnchorCentre = 1;
constexpr int kAnchorTop = 2;
constexpr int kAnchorLeft = 3;
constexpr int kAnchorRight = 4;
constexpr int kAnchorBottom = 5;

// OrderTarget's answer when the object keeps its place.
constexpr int kStays = -2;

// Pictures this large in both directions cannot be turned in memory.
constexpr int kLargestTurnedPicture = 4096;

qelView::DialogRunner& Runner()
{
    static qelView::DialogRunner runner;
    return runner;
}

BOOL IsShownChild(const kvoGraphicObject* o)
{
    return o->HasFlags(KVO_VISIBLE | KVO_LIVE);
}

BOOL IsFlippable(const kvoGraphicObject* o)
{
    return !o->HasFlags(KVO_LOCKED) && !(o->GetKind() & (KVO_KIND_PICTURE_BIT | KVO_KIND_FLOOR_PLAN_BIT));
}

// The page's overlap test looks both objects up in the page; boxes that do
// not even touch cannot overlap, so most of a large page is passed over
// without it.
BOOL MayOverlap(kvoGraphicObject* a, kvoGraphicObject* b)
{
    RECT ra, rb;
    a->GetOutline()->GetBoundRect(&ra);
    b->GetOutline()->GetBoundRect(&rb);
    return std::max(ra.left, rb.left) <= std::min(ra.right, rb.right) &&
           std::max(ra.top, rb.top) <= std::min(ra.bottom, rb.bottom);
}

BOOL IsTooLargeToTurn(kvoGraphicObject* o)
{
    auto* picture = (o->GetKind() & KVO_KIND_PICTURE_BIT) ? dynamic_cast<kvoImage*>(o) : nullptr;
    kvoImageDraw* draw = picture ? picture->GetImageDraw() : nullptr;
    CBaseImage* image = draw ? draw->GetImage() : nullptr;
    return image && image->GetWidth() > kLargestTurnedPicture && image->GetHeight() > kLargestTurnedPicture;
}

// One modify step over the objects: each is replaced by a clone that edit
// changes, and the whole list is one undo step. Nothing is begun for an
// empty list; the step is closed however edit is left.
template <typename Edit>
BOOL ModifyEach(const std::vector<kvoGraphicObject*>& objects, Edit edit)
{
    if (objects.empty())
        return FALSE;
    qelOwnedPtrArray<kvoGraphicObject> list(FALSE);
    for (kvoGraphicObject* o : objects)
        list.Add(o);
    kvoCareTaker& history = GetCareTaker();
    struct Close {
        kvoCareTaker& history;
        ~Close() { history.EndModify(); }
    };
    history.BeginModify(list);
    Close close{history};
    for (int i = 0; i < list.GetCount(); ++i)
        edit(list.GetAt(i));
    return TRUE;
}

} // namespace

qelView::DialogRunner qelView::SetDialogRunner(DialogRunner runner)
{
    DialogRunner old = std::move(Runner());
    Runner() = std::move(runner);
    return old;
}

int qelView::RunDialog(QDialog* dialog)
{
    if (Runner())
        return Runner()(dialog);
    return dialog->exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void qelView::MapArrangeCommands()
{
    auto twoUnlocked = [this](CCmdUI* ui) { ui->Enable(UnlockedSelection().size() >= 2); };
    const std::pair<UINT, int> edges[] = {
        {ID_ALIGN_TOP, kAnchorTop},
        {ID_ALIGN_LEFT, kAnchorLeft},
        {ID_ALIGN_RIGHT, kAnchorRight},
        {ID_ALIGN_BOTTOM, kAnchorBottom},
    };
    for (const auto& [id, anchor] : edges) {
        MapCommand(id, [this, anchor](UINT) { OnAlignEdge(anchor); });
        MapUpdate(id, twoUnlocked);
    }
    MapCommand(ID_ALIGN_HCENTER, [this](UINT) { OnAlignCentre(FALSE); });
    MapUpdate(ID_ALIGN_HCENTER, twoUnlocked);
    MapCommand(ID_ALIGN_VCENTER, [this](UINT) { OnAlignCentre(TRUE); });
    MapUpdate(ID_ALIGN_VCENTER, twoUnlocked);

    // An embedded object anywhere in the selection keeps both flips off.
    auto canFlip = [this](CCmdUI* ui) {
        BOOL ole = FALSE, any = FALSE;
        for (kvoGraphicObject* o : SelectedNow()) {
            ole = ole || (o->GetKind() & KVO_KIND_OLE_BIT) != 0;
            any = any || IsFlippable(o);
        }
        ui->Enable(any && !ole);
    };
    MapCommand(ID_FLIP_HORIZONTAL, [this](UINT) { OnFlip(1); });
    MapUpdate(ID_FLIP_HORIZONTAL, canFlip);
    MapCommand(ID_FLIP_VERTICAL, [this](UINT) { OnFlip(2); });
    MapUpdate(ID_FLIP_VERTICAL, canFlip);

    for (UINT id : {ID_ORDER_FORWARD, ID_ORDER_BACKWARD, ID_ORDER_TOP, ID_ORDER_BOTTOM}) {
        MapCommand(id, [this](UINT command) { OnOrder(command); });
        MapUpdate(id, [this, id](CCmdUI* ui) { ui->Enable(OrderTarget(id) != kStays); });
    }

    MapCommand(ID_ROTATE_ANGLE, [this](UINT) { OnRotateByAngle(); });
    MapUpdate(ID_ROTATE_ANGLE, [this](CCmdUI* ui) {
        const std::vector<kvoGraphicObject*> selected = SelectedNow();
        BOOL all = !selected.empty();
        for (kvoGraphicObject* o : selected)
            all = all && !o->HasFlags(KVO_LOCKED) && !(o->IsTextContainer() & 1);
        ui->Enable(all);
    });

    MapCommand(ID_PLAN_SCALE, [this](UINT) { OnPlanScale(); });
    MapUpdate(ID_PLAN_SCALE, [this](CCmdUI* ui) {
        BOOL plan = FALSE, unlocked = FALSE;
        for (kvoGraphicObject* o : SelectedNow()) {
            plan = plan || AsFloorPlan(o) != nullptr;
            unlocked = unlocked || !o->HasFlags(KVO_LOCKED);
        }
        ui->Enable(plan && unlocked);
    });

    MapCommand(ID_VERTEX_DELETE, [this](UINT) { OnVertexDelete(); });
    MapUpdate(ID_VERTEX_DELETE, [this](CCmdUI* ui) { ui->Enable(GetVertexHandleToDelete() != nullptr); });
}

void qelView::OnAlignEdge(int anchor)
{
    const std::vector<kvoGraphicObject*> list = UnlockedSelection();
    if (list.empty())
        return;
    // The point starts at the first object's centre and moves out to the
    // extreme edge over the list.
    POINT ref;
    list.front()->GetCenter(&ref);
    for (kvoGraphicObject* o : list) {
        POINT p;
        switch (anchor) {
        case kAnchorTop: ref.y = std::min(ref.y, o->GetTopPoint(&p)->y); break;
        case kAnchorLeft: ref.x = std::min(ref.x, o->GetLeftPoint(&p)->x); break;
        case kAnchorRight: ref.x = std::max(ref.x, o->GetRightPoint(&p)->x); break;
        case kAnchorBottom: ref.y = std::max(ref.y, o->GetBottomPoint(&p)->y); break;
        default: return;
        }
    }
    ModifyEach(list, [&](kvoGraphicObject* clone) { clone->MoveTo(&ref, anchor); });
    SetModifiedFlag(TRUE);
    Redraw();
}

void qelView::OnAlignCentre(BOOL vertical)
{
    const std::vector<kvoGraphicObject*> list = UnlockedSelection();
    if (list.empty())
        return;
    int64_t sum = 0;
    for (kvoGraphicObject* o : list) {
        POINT c;
        o->GetCenter(&c);
        sum += vertical ? c.y : c.x;
    }
    // Integer division truncates toward zero, on either side of the origin.
    const LONG target = LONG(sum / int64_t(list.size()));
    ModifyEach(list, [&](kvoGraphicObject* clone) {
        POINT c;
        clone->GetCenter(&c);
        (vertical ? c.y : c.x) = target;
        clone->MoveTo(&c, kAnchorCentre);
    });
    SetModifiedFlag(TRUE);
    Redraw();
}

void qelView::OnFlip(int mode)
{
    std::vector<kvoGraphicObject*> list;
    for (kvoGraphicObject* o : SelectedNow())
        if (IsFlippable(o))
            list.push_back(o);
    if (!ModifyEach(list, [mode](kvoGraphicObject* clone) { clone->Flip(mode); }))
        return;
    SetModifiedFlag(TRUE);
    Redraw();
}

int qelView::OrderTarget(UINT id)
{
    kvoPaper* page = GetCurrentPage();
    if (!page || GetSelectedCount() != 1)
        return kStays;
    kvoGraphicObject* s = GetSelected(0);
    const int n = page->GetChildCount();
    const int at = page->IndexOfChild(s);
    int shown = 0, first = -1, last = -1;
    for (int i = 0; i < n; ++i)
        if (IsShownChild(page->GetChild(i))) {
            ++shown;
            first = first < 0 ? i : first;
            last = i;
        }
    if (shown <= 1 || at < 0)
        return kStays;
    switch (id) {
    case ID_ORDER_TOP: return at == last ? kStays : n - 1;
    case ID_ORDER_BOTTOM: return at == first ? kStays : -1;
    case ID_ORDER_FORWARD:
        // Just above the first object that covers part of it.
        for (int i = at + 1; i < n; ++i) {
            kvoGraphicObject* c = page->GetChild(i);
            if (IsShownChild(c) && MayOverlap(s, c) && page->CompareOverlapOrder(s, c) < 0)
                return i;
        }
        return kStays;
    case ID_ORDER_BACKWARD:
        // Just below the first object it covers part of.
        for (int i = at - 1; i >= 0; --i) {
            kvoGraphicObject* c = page->GetChild(i);
            if (IsShownChild(c) && MayOverlap(s, c) && page->CompareOverlapOrder(s, c) > 0)
                return i - 1;
        }
        return kStays;
    default: return kStays;
    }
}

void qelView::OnOrder(UINT id)
{
    const int after = OrderTarget(id);
    if (after == kStays)
        return;
    kvoPaper* page = GetCurrentPage();
    kvoGraphicObject* s = GetSelected(0);
    // The clone keeps every flag, the lock and the selection included. The
    // old object only stops being live, so that an undo brings it back
    // exactly as it was.
    kvoGraphicObject* clone = s->Clone();
    s->SetFlags(s->GetFlags() & ~KVO_LIVE);
    {
        kvoCareTaker& history = GetCareTaker();
        kvoUndoGroup step(history);
        history.RecordRemoved(s);
        page->InsertChild(after, clone);
        history.RecordAdded(clone);
    }
    SetModifiedFlag(TRUE);
    Redraw();
}

void qelView::OnRotateByAngle()
{
    setFocus();
    const std::vector<kvoGraphicObject*> list = UnlockedSelection();
    qelRotateDialog dialog(this);
    dialog.m_nAngle = 0;
    if (RunDialog(&dialog) != IDOK)
        return;
    const int delta = dialog.m_nAngle;
    ModifyEach(list, [delta](kvoGraphicObject* clone) {
        const int angle = int(clone->GetRotationAngle()) + delta;
        if (IsTooLargeToTurn(clone) && angle % 360 != 0) {
            AfxMessageBox("画像サイズが大きいため回転に失敗しました。"_sj, MB_ICONEXCLAMATION);
            return;
        }
        clone->Rotate(angle);
    });
    SetModifiedFlag(TRUE);
    Redraw();
}

void qelView::OnPlanScale()
{
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return;
    // The upper of several plans, a locked one too once something else
    // selected is unlocked.
    qelQVTObject* plan = nullptr;
    BOOL unlocked = FALSE;
    for (kvoGraphicObject* o : SelectedNow()) {
        unlocked = unlocked || !o->HasFlags(KVO_LOCKED);
        if (qelQVTObject* p = AsFloorPlan(o))
            plan = p;
    }
    if (!plan || !unlocked)
        return;
    POINT centre;
    plan->GetCenter(&centre);
    setFocus();
    const double old = plan->GetScale();
    // A damaged record may carry a scale no drawing has.
    if (!(old > 0.0))
        return;
    qelCustomScaleDialog dialog(this);
    dialog.m_nScale = TruncToInt(1.0 / old);
    if (RunDialog(&dialog) != IDOK || dialog.m_nScale <= 0)
        return;
    kvoGraphicObject* copy = plan->Clone();
    auto* clone = static_cast<qelQVTObject*>(copy);
    {
        kvoCareTaker& history = GetCareTaker();
        kvoUndoGroup step(history);
        page->InsertChild(page->IndexOfChild(plan), clone);
        plan->SetFlags(plan->GetFlags() & ~KVO_LIVE);
        history.RecordRemoved(plan);
        history.RecordAdded(clone);
        const double scale = 1.0 / dialog.m_nScale;
        clone->Scale(scale / old, scale / old);
        clone->StoreScale(scale);
        clone->MoveTo(&centre, kAnchorCentre);
    }
    // The document changed like after any other edit, so closing asks.
    SetModifiedFlag(TRUE);
    Redraw();
    viewport()->repaint();
}

void qelView::OnVertexDelete()
{
    kvoGraphicObject* handle = GetVertexHandleToDelete();
    kvoGraphicObject* owner = handle ? handle->GetParent() : nullptr;
    if (!owner)
        return;
    const BOOL leader = (owner->GetKind() & KVO_KIND_LINE_TEXT_BIT) != 0;
    if (!leader && !(owner->GetKind() & KVO_KIND_POLYGON_BIT))
        return;
    const int i = owner->IndexOfVertexHandle(handle);
    kvoCareTaker& history = GetCareTaker();
    kvoGraphicObject* copy = history.BeginModifyObject(owner);
    if (!copy)
        return;
    kvoPolygon* target = leader ? static_cast<kvoLineText*>(copy)->GetLine() : dynamic_cast<kvoPolygon*>(copy);
    if (!target || i < 0) {
        history.CancelModify();
        return;
    }
    target->RemoveVertex(i);
    // What is left of two points is a plain line: open, without fill or ends.
    if (target->GetPointCount() == 2) {
        target->SetFlags(target->GetFlags() | KVO_OPEN);
        target->SetFillDraw(nullptr);
        // Before the program's line-end list is built, the plain shape of
        // id 0 stands in for its entry.
        const kvoDrawLineEnd plain;
        const kvoDrawLineEnd* none = kvoGraphics::FindLineEnd(0);
        target->GetFirstLineEnd()->Assign(none ? *none : plain);
        target->GetLastLineEnd()->Assign(none ? *none : plain);
    }
    if (leader) {
        static_cast<kvoLineText*>(copy)->RemoveVertexHandle(i);
        copy->Recalc();
    }
    ForgetVertexHandle();
    history.EndModify();
    // An edit like any other: the document has changed.
    SetModifiedFlag(TRUE);
    m_pHost->ShowPropertyBar();
    Redraw();
}
