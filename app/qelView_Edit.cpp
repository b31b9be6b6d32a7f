// The view's editing commands: delete, cut, copy, paste, undo, redo, select
// all, lock and unlock. Each records at most one undo step and ends the
// same way (AfterEdit); each handler relies on its update handler, since
// the route never runs a command its update handler greyed.

#include "app/qelView.h"

#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/qelQVTObject.h"
#include "platform/base/qelOwnedPtrArray.h"
#include "platform/text/Cp932.h"
#include "platform/ui/MessageBox.h"
#include "resources/ViewMenus.h"

#include <memory>

namespace {

// An open step (a drag in progress) must end before the history moves.
BOOL HistoryIdle()
{
    kvoCareTaker& history = GetCareTaker();
    return !history.IsModifying() && !history.IsGrouping();
}

// Every floor-plan object's kind carries this bit.
constexpr DWORD kFloorPlanBit = 0x400000;

// Tests one bit, not the whole kind, so every kind that carries 0x400000 counts in OnGroup's tally
// of plans. OnUngroup is stricter and asks for exactly KVO_KIND_FLOOR_PLAN.
BOOL IsFloorPlan(const kvoGraphicObject* o)
{
    return (o->GetKind() & kFloorPlanBit) != 0;
}

}  // namespace

// Pairs each command with the test that greys it. The tests matter because the handlers mostly do
// not repeat them: a delete run on an empty selection would still open an undo step and mark the
// document modified. The lambdas hold this, so they must not run after the view is gone.
void qelView::MapEditCommands()
{
    auto hasUnlocked = [this](CCmdUI* ui) { ui->Enable(!UnlockedSelection().empty()); };
    MapCommand(ID_EDIT_CLEAR, [this](UINT) { OnEditClear(); });
    MapUpdate(ID_EDIT_CLEAR, hasUnlocked);
    MapCommand(ID_EDIT_COPY, [this](UINT) { OnEditCopy(); });
    MapUpdate(ID_EDIT_COPY, hasUnlocked);
    // Copy has to come first: OnEditClear strips KVO_SELECTED and KVO_LIVE from the very objects
    // the copy gathers. Only the clear opens an undo step, so a cut is undone in one go.
    MapCommand(ID_EDIT_CUT, [this](UINT) {
        OnEditCopy();
        OnEditClear();
    });
    MapUpdate(ID_EDIT_CUT, hasUnlocked);
    MapCommand(ID_EDIT_PASTE, [this](UINT) { OnEditPaste(); });
    MapUpdate(ID_EDIT_PASTE, [this](CCmdUI* ui) { ui->Enable(GetDocument() && GetCurrentPage() && GetDocument()->CanPaste()); });
    MapCommand(ID_EDIT_UNDO, [this](UINT) { OnEditUndoRedo(FALSE); });
    MapUpdate(ID_EDIT_UNDO, [](CCmdUI* ui) { ui->Enable(GetCareTaker().CanUndo() && HistoryIdle()); });
    MapCommand(ID_EDIT_REDO, [this](UINT) { OnEditUndoRedo(TRUE); });
    MapUpdate(ID_EDIT_REDO, [](CCmdUI* ui) { ui->Enable(GetCareTaker().CanRedo() && HistoryIdle()); });
    MapCommand(ID_EDIT_SELECT_ALL, [this](UINT) { OnSelectAll(); });
    // The child count alone would not do, since OnEditClear only drops KVO_LIVE and takes no child
    // off the page itself. The search stops at the first child that qualifies.
    MapUpdate(ID_EDIT_SELECT_ALL, [this](CCmdUI* ui) {
        BOOL any = FALSE;
        if (kvoPaper* page = GetCurrentPage())
            for (int i = 0; i < page->GetChildCount() && !any; ++i)
                any = page->GetChild(i)->HasFlags(KVO_VISIBLE | KVO_LIVE);
        ui->Enable(any);
    });
    // Lock wants an unlocked object among the selected, unlock a locked one.
    for (BOOL lock : {TRUE, FALSE}) {
        // The first pass maps lock and the second unlock. The lambdas copy lock, because the loop
        // variable is gone by the time they run.
        const UINT id = lock ? ID_LOCK : ID_UNLOCK;
        MapCommand(id, [this, lock](UINT) { OnLock(lock); });
        MapUpdate(id, [this, lock](CCmdUI* ui) {
            BOOL any = FALSE;
            // An object counts when its state differs from the wanted one. This needs HasFlags to
            // answer exactly TRUE or FALSE; a raw flag value would differ from TRUE for a locked
            // object too.
            for (kvoGraphicObject* o : SelectedNow())
                any = any || (o->HasFlags(KVO_LOCKED) != lock);
            ui->Enable(any);
        });
    }
    MapCommand(ID_GROUP, [this](UINT) { OnGroup(); });
    // The minimum of two is kept only here; OnGroup itself turns away just an empty list.
    MapUpdate(ID_GROUP, [this](CCmdUI* ui) { ui->Enable(UnlockedSelection().size() >= 2); });
    MapCommand(ID_UNGROUP, [this](UINT) { OnUngroup(); });
    // A group can always be taken apart, a floor plan only with more than one child, the same
    // limit at which ReleaseFromPlan refuses.
    MapUpdate(ID_UNGROUP, [this](CCmdUI* ui) {
        BOOL any = FALSE;
        for (kvoGraphicObject* o : UnlockedSelection()) {
            const qelQVTObject* plan = o->GetKind() == KVO_KIND_FLOOR_PLAN ? AsFloorPlan(o) : nullptr;
            any = any || o->GetKind() == KVO_KIND_GROUP || (plan && plan->GetChildCount() > 1);
        }
        ui->Enable(any);
    });
}

// Returns a vector of its own, so callers may change flags and selection while they walk it. The
// order is that of SelectedNow, and grouping and copying carry it on.
std::vector<kvoGraphicObject*> qelView::UnlockedSelection()
{
    std::vector<kvoGraphicObject*> out;
    for (kvoGraphicObject* o : SelectedNow())
        if (!o->HasFlags(KVO_LOCKED))
            out.push_back(o);
    return out;
}

// Called after the undo step's block has closed, so the property bar and the redraw see the
// finished state. Undo and redo come through here as well and therefore also leave the document
// marked modified.
void qelView::AfterEdit()
{
    SetModifiedFlag(TRUE);
    m_pHost->UpdatePropertyBar();
    setFocus();
    Redraw();
}

// Deleting is only a change of flags: the object loses KVO_LIVE and is recorded as removed, but is
// not freed here, so undo has something to bring back.
void qelView::OnEditClear()
{
    const std::vector<kvoGraphicObject*> doomed = UnlockedSelection();
    {
        kvoUndoGroup step(GetCareTaker());
        for (kvoGraphicObject* o : doomed) {
            o->SetFlags(o->GetFlags() & ~(KVO_LIVE | KVO_SELECTED));
            GetCareTaker().RecordRemoved(o);
        }
    }
    AfterEdit();
}

void qelView::OnEditCopy()
{
    // FALSE makes the list a mere borrower. The objects stay on the page, and an owning list would
    // destroy them when it goes out of scope.
    qelOwnedPtrArray<kvoGraphicObject> list(FALSE);
    for (kvoGraphicObject* o : UnlockedSelection())
        list.Add(o);
    if (kvoDocument* doc = GetDocument())
        doc->CopyToClipboard(list);
    m_pHost->UpdatePropertyBar();
    setFocus();
}

void qelView::OnEditPaste()
{
    kvoDocument* doc = GetDocument();
    kvoPaper* page = GetCurrentPage();
    if (!doc || !page)
        return;
    // The list owns what it holds until the page takes it.
    qelOwnedPtrArray<kvoGraphicObject> pasted(TRUE);
    // A picture from another program lands in the middle of the window.
    CPoint centre;
    GetClientCenter(&centre);
    const POINT at = centre;
    doc->PasteFromClipboard(pasted, &at);
    // An empty paste leaves before DeselectAll, so the user's selection survives and no empty undo
    // step is recorded.
    if (pasted.GetCount() == 0)
        return;
    DeselectAll();
    std::vector<kvoGraphicObject*> added;
    {
        kvoUndoGroup step(GetCareTaker());
        // Each object leaves the owning list before the page gets it, so it never has two owners.
        // Taking from the front keeps the order: A, B, C in the list are added to the page as A,
        // B, C.
        while (pasted.GetCount() > 0) {
            kvoGraphicObject* o = pasted.GetAt(0);
            pasted.RemoveAt(0);
            page->AddChild(o);
            SelectObject(o, FALSE);
            GetCareTaker().RecordAdded(o);
            added.push_back(o);
        }
    }
    if (GetCurrentTool())
        page->SetToolMode(GetCurrentToolId());
    InvalidateObjects(added);
    AfterEdit();
    m_pHost->ShowPropertyBar();
}

void qelView::OnEditUndoRedo(BOOL redo)
{
    kvoCareTaker& history = GetCareTaker();
    if (redo)
        history.Redo();
    else
        history.Undo();
    m_pHost->UpdateStatusBar();
    m_pHost->UpdatePageTabs();
    AfterEdit();
}

// Adds to the selection by setting the flag directly and passes over locked objects. Selecting
// changes no content, so there is neither an undo step nor a modified mark, and AfterEdit is not
// used.
void qelView::OnSelectAll()
{
    if (kvoPaper* page = GetCurrentPage())
        for (int i = 0; i < page->GetChildCount(); ++i) {
            kvoGraphicObject* o = page->GetChild(i);
            if (o->HasFlags(KVO_VISIBLE | KVO_LIVE) && !o->HasFlags(KVO_LOCKED))
                o->SetFlags(o->GetFlags() | KVO_SELECTED);
        }
    m_pHost->UpdatePropertyBar();
    setFocus();
    Redraw();
}

void qelView::OnLock(BOOL lock)
{
    // Takes the whole selection, not UnlockedSelection, because unlocking must reach the locked
    // objects.
    qelOwnedPtrArray<kvoGraphicObject> list(FALSE);
    for (kvoGraphicObject* o : SelectedNow())
        list.Add(o);
    kvoCareTaker& history = GetCareTaker();
    // The flags are set on what the list holds after BeginModify, which is why the loop reads the
    // list again instead of walking the selection. EndModify must follow, or the step stays open
    // and HistoryIdle keeps undo and redo greyed.
    history.BeginModify(list);
    for (int i = 0; i < list.GetCount(); ++i) {
        kvoGraphicObject* clone = list.GetAt(i);
        clone->SetFlags(lock ? clone->GetFlags() | KVO_LOCKED : clone->GetFlags() & ~KVO_LOCKED);
    }
    history.EndModify();
    SetModifiedFlag(TRUE);
    Redraw();
}

// Checks everything that can refuse the command before touching an object, so a message leaves the
// page as it was. After that the group is filled with clones, while the originals lose KVO_LIVE
// and are recorded as removed, which lets undo restore them unchanged.
void qelView::OnGroup()
{
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return;
    // A locked floor plan takes no part: it is not among the grouped
    // objects, so a plan made from it would name a picture it never got.
    std::vector<kvoGraphicObject*> list;
    int plans = 0;
    int pos = -1;
    kvoGraphicObject* plan = nullptr;
    for (kvoGraphicObject* o : UnlockedSelection()) {
        if (IsFloorPlan(o)) {
            ++plans;
            plan = o;
        }
        list.push_back(o);
        // Overwritten on each pass, so pos ends as the page index of the last object in the list.
        // The new group is inserted with it.
        pos = page->IndexOfChild(o);
    }
    if (list.empty())
        return;
    // Deeper groups could be neither saved nor read back.
    for (kvoGraphicObject* o : list)
        if (kvoGroup::NestingDepth(o) >= kMaxGroupDepth) {
            AfxMessageBox("これ以上深くグループ化することはできません。"_sj, MB_ICONEXCLAMATION);
            return;
        }
    if (plans >= 2) {
        AfxMessageBox("複数の間取りをグループ化することはできません。"_sj, MB_ICONEXCLAMATION);
        return;
    }
    // One plan among the objects absorbs the others instead of being put into a plain group, so
    // the result is still a floor plan.
    if (plans == 1) {
        GroupIntoPlan(plan, list, pos);
        return;
    }
    const RECT empty{0, 0, 0, 0};
    auto* group = new kvoGroup(&empty, GetViewport(), 0x311);
    if (kvoObjectFactory* factory = kvoObjectFactory::GetInstance())
        factory->ApplyPrototype(group);
    {
        kvoCareTaker& history = GetCareTaker();
        kvoUndoGroup step(history);
        for (kvoGraphicObject* o : list) {
            kvoGraphicObject* clone = o->Clone();
            // The clone copies the selected state too. It is cleared so that only the new group is
            // selected afterwards.
            clone->SetFlags(clone->GetFlags() & ~KVO_SELECTED);
            o->SetFlags(o->GetFlags() & ~KVO_LIVE);
            history.RecordRemoved(o);
            group->AddChild(clone);
        }
        // Directly above the topmost of the grouped objects.
        page->InsertChild(pos, group);
        history.RecordAdded(group);
    }
    DeselectAll();
    SelectObject(group, FALSE);
    Redraw();
    SetModifiedFlag(TRUE);
    m_pHost->ShowPropertyBar();
}

void qelView::GroupIntoPlan(kvoGraphicObject* plan, const std::vector<kvoGraphicObject*>& list, int pos)
{
    qelQVTObject* source = AsFloorPlan(plan);
    if (!source)
        return;
    kvoPaper* page = GetCurrentPage();
    // A copy of the plan without children, which then takes the plan's
    // children and the others in their order, the plan picture named again.
    auto* grouped = static_cast<qelQVTObject*>(source->Clone());
    grouped->RemoveAllChildren();
    {
        kvoCareTaker& history = GetCareTaker();
        kvoUndoGroup step(history);
        // Worked example: the list is A, plan, B and the plan holds X, picture, Y with picture
        // index 1. The new plan receives A, X, picture, Y, B. When the picture has been added the
        // count is 3, so the picture index becomes 2.
        for (kvoGraphicObject* o : list) {
            if (o == plan) {
                for (int j = 0; j < source->GetChildCount(); ++j) {
                    grouped->AddChild(source->GetChild(j)->Clone());
                    if (j == source->GetPictureIndex())
                        grouped->SetPictureIndex(grouped->GetChildCount() - 1);
                }
            } else {
                kvoGraphicObject* clone = o->Clone();
                clone->SetFlags(clone->GetFlags() & ~KVO_SELECTED);
                grouped->AddChild(clone);
            }
            o->SetFlags(o->GetFlags() & ~KVO_LIVE);
            history.RecordRemoved(o);
        }
        history.RecordAdded(grouped);
        page->InsertChild(pos, grouped);
    }
    DeselectAll();
    SelectObject(grouped, FALSE);
    m_pHost->ShowPropertyBar();
    Redraw();
    SetModifiedFlag(TRUE);
}

// Takes apart a clone and leaves the old plan as it was, for the undo step the caller has open.
// TRUE tells the caller that the children are on the page and that it must now retire the old
// plan; FALSE means nothing was changed.
BOOL qelView::ReleaseFromPlan(kvoPaper* page, qelQVTObject* plan)
{
    if (!plan || plan->GetChildCount() < 2)
        return FALSE;
    kvoCareTaker& history = GetCareTaker();
    int pos = page->IndexOfChild(plan);
    int keepPos = pos;
    std::unique_ptr<qelQVTObject> clone(static_cast<qelQVTObject*>(plan->Clone()));
    kvoGraphicObject* picture = clone->GetPicture();
    // The children land directly above the old plan in their order; the
    // plan itself comes back where its picture stood among them.
    std::vector<kvoGraphicObject*> children;
    for (int j = 0; j < clone->GetChildCount(); ++j)
        children.push_back(clone->GetChild(j));
    // With the plan at index 4 and children A, picture, B, A is inserted with 4, the picture sets
    // keepPos to 5, and B is inserted with 5. The kept plan then also goes in with 5 and so lands
    // between A and B.
    for (int j = 0; j < int(children.size()); ++j) {
        if (j == plan->GetPictureIndex()) {
            keepPos = pos;
            continue;
        }
        kvoGraphicObject* c = children[size_t(j)];
        SelectObject(c, FALSE);
        page->InsertChild(pos++, c);
        history.RecordAdded(c);
    }
    // The page holds these children now, so the clone must let go of them before it is destroyed
    // or used again as the kept plan. The vector is needed because the clone's own list shrinks
    // during this loop.
    for (kvoGraphicObject* c : children)
        clone->RemoveChild(c, 0);
    // A plan without its picture has nothing left to keep.
    if (!picture)
        return TRUE;
    // The clone has no children at this point, so the picture added next is child 0.
    clone->SetPictureIndex(0);
    clone->AddChild(picture);
    // The page takes the plan over, so the unique_ptr must give it up.
    kvoGraphicObject* kept = clone.release();
    SelectObject(kept, FALSE);
    page->InsertChild(keepPos, kept);
    history.RecordAdded(kept);
    kept->Recalc();
    return TRUE;
}

void qelView::OnUngroup()
{
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return;
    kvoCareTaker& history = GetCareTaker();
    std::vector<kvoGraphicObject*> released;
    {
        kvoUndoGroup step(history);
        // The loop walks a copy of the selection, so the children selected on the way are not
        // themselves ungrouped.
        for (kvoGraphicObject* o : UnlockedSelection()) {
            if (o->GetKind() == KVO_KIND_FLOOR_PLAN) {
                if (ReleaseFromPlan(page, AsFloorPlan(o)))
                    released.push_back(o);
                continue;
            }
            if (o->GetKind() != KVO_KIND_GROUP)
                continue;
            // The children land directly above the old group in their order;
            // groups among them stay groups (one level per command).
            int pos = page->IndexOfChild(o);
            std::unique_ptr<kvoGroup> clone(static_cast<kvoGroup*>(o->Clone()));
            // Child 0 is taken each time while pos moves on: with the group at index 3, children X
            // and Y are inserted with 3 and 4 and keep their order. Removing a child from the
            // clone first keeps it from having two parents.
            while (clone->GetChildCount() > 0) {
                kvoGraphicObject* c = clone->GetChild(0);
                clone->RemoveChild(c, 0);
                page->InsertChild(pos++, c);
                SelectObject(c, FALSE);
                history.RecordAdded(c);
            }
            released.push_back(o);
        }
        // Retired only after all children are out, but still inside the step, so one undo both
        // brings the groups back and takes the children away.
        for (kvoGraphicObject* o : released) {
            o->SetFlags(o->GetFlags() & ~(KVO_LIVE | KVO_SELECTED));
            history.RecordRemoved(o);
        }
    }
    for (kvoGraphicObject* o : released)
        DeselectObject(o);
    m_pHost->ShowPropertyBar();
    Redraw();
    SetModifiedFlag(TRUE);
}
