/*
 * Keeps undo steps as two lists of kvoMemento records, m_removed and m_added, joined by a step
 * number, with m_nStep as the last step in force. Recording raises m_nStep, drops records at or
 * above it and appends, so both lists stay in ascending step order, which the undo and redo
 * methods rely on. Between BeginGroup and EndGroup objects only collect in the pending lists. A
 * modify builds on such a group: it puts clones beside the sources, then EndModify records the
 * exchange or CancelModify drops it. Records hold plain object pointers, so Initialize must run
 * when those objects are deleted.
 */
#include "drawing/model/kvoCareTaker.h"

#include "drawing/model/kvoGroup.h"
#include "drawing/model/kvoShellServices.h"

#include <vector>

namespace {

// The group an object sits in, when it is really in its child list.
kvoGroup* ContainingGroup(kvoGraphicObject* object)
{
    kvoGraphicObject* parent = object ? object->GetParent() : nullptr;
    // The kind bit has to be tested before the cast, because static_cast makes no check of its
    // own.
    if (!parent || !(parent->GetKind() & KVO_KIND_GROUP_BIT))
        return nullptr;
    auto* group = static_cast<kvoGroup*>(parent);
    return group->IndexOfChild(object) >= 0 ? group : nullptr;
}

std::vector<kvoGraphicObject*> ToVector(const qelOwnedPtrArray<kvoGraphicObject>& list)
{
    // Copies the pointers, not the objects, into contiguous storage that kvoMemento can take as an
    // array with a count.
    return std::vector<kvoGraphicObject*>(list.begin(), list.end());
}

} // namespace

kvoCareTaker& GetCareTaker()
{
    static kvoCareTaker history;
    return history;
}

kvoCareTaker::kvoCareTaker(kvoView* view)
{
    // Without callbacks, undo and redo only change the objects themselves; kvoDocument::Initialize
    // installs the callbacks later.
    Initialize(view, nullptr, nullptr);
}

kvoCareTaker::~kvoCareTaker()
{
    m_removed.DeleteAll();
    m_added.DeleteAll();
}

void kvoCareTaker::Initialize(kvoView*, Callback hide, Callback revive)
{
    GetShellServices()->WriteLog("kvoCareTaker::Initialize 0");
    m_pfnHide = hide;
    m_pfnRevive = revive;
    m_nStep = -1;
    m_bGrouping = FALSE;
    m_pModifyClone = nullptr;
    m_pModifySource = nullptr;
    m_modifyClones.Clear();
    m_modifySources.Clear();
    m_pendingRemoved.Clear();
    m_pendingAdded.Clear();
    m_removed.DeleteAll();
    m_added.DeleteAll();
    GetShellServices()->WriteLog("kvoCareTaker::Initialize 1");
}

// --- recording -------------------------------------------------------------------------

void kvoCareTaker::DiscardFrom(int step)
{
    // Both lists are cut, since one step can have a record in each. With steps 0 to 4 recorded and
    // two undone, m_nStep is 2; the next recording raises it to 3 and drops 3 and 4.
    for (qelOwnedPtrArray<kvoMemento>* list : {&m_removed, &m_added})
        for (int i = list->GetCount() - 1; i >= 0; --i)
            if (list->GetAt(i)->GetStep() >= step) {
                delete list->GetAt(i);
                list->RemoveAt(i);
            }
}

void kvoCareTaker::Store(qelOwnedPtrArray<kvoMemento>& list, kvoMemento* record)
{
    // Only appends: the caller has already raised m_nStep and called DiscardFrom, which keeps the
    // list in ascending order.
    list.Add(record);
}

// Leaves KVO_LIVE alone; clearing it is up to the caller, as EndModify does for its sources.
void kvoCareTaker::RecordRemoved(kvoGraphicObject* object)
{
    if (m_bGrouping) {
        m_pendingRemoved.Add(object);
        return;
    }
    ++m_nStep;
    DiscardFrom(m_nStep);
    Store(m_removed, new kvoMemento(object, m_nStep));
}

void kvoCareTaker::RecordAdded(kvoGraphicObject* object)
{
    if (m_bGrouping) {
        m_pendingAdded.Add(object);
        return;
    }
    ++m_nStep;
    DiscardFrom(m_nStep);
    Store(m_added, new kvoMemento(object, m_nStep));
}

void kvoCareTaker::BeginGroup()
{
    m_pendingRemoved.Clear();
    m_pendingAdded.Clear();
    m_bGrouping = TRUE;
}

void kvoCareTaker::EndGroup()
{
    m_bGrouping = FALSE;
    // An empty step would be one that Undo can never move past.
    if (m_pendingAdded.GetCount() == 0 && m_pendingRemoved.GetCount() == 0)
        return;
    // Reached only when there is something to store, so an empty group also leaves the undone
    // steps available to Redo.
    ++m_nStep;
    DiscardFrom(m_nStep);
    if (m_pendingAdded.GetCount() > 0) {
        std::vector<kvoGraphicObject*> added = ToVector(m_pendingAdded);
        Store(m_added, new kvoMemento(added.data(), int(added.size()), m_nStep));
    }
    if (m_pendingRemoved.GetCount() > 0) {
        std::vector<kvoGraphicObject*> removed = ToVector(m_pendingRemoved);
        Store(m_removed, new kvoMemento(removed.data(), int(removed.size()), m_nStep));
    }
    m_pendingAdded.Clear();
    m_pendingRemoved.Clear();
}

// --- changing in place ---------------------------------------------------------------

void kvoCareTaker::ClearModify()
{
    m_modifyClones.Clear();
    m_modifySources.Clear();
    m_pModifyClone = nullptr;
    m_pModifySource = nullptr;
}

kvoGraphicObject* kvoCareTaker::InsertCloneBefore(kvoGraphicObject* source)
{
    kvoGroup* parent = ContainingGroup(source);
    if (!parent)
        return nullptr;
    kvoGraphicObject* clone = source->Clone();
    // The clone takes the source's stacking place; the source moves up one.
    parent->InsertChild(parent->IndexOfChild(source) - 1, clone);
    return clone;
}

kvoGraphicObject* kvoCareTaker::BeginModifyObject(kvoGraphicObject* source)
{
    ClearModify();
    // A clone outside the tree could never be undone or saved.
    if (!ContainingGroup(source))
        return nullptr;
    kvoGraphicObject* clone = InsertCloneBefore(source);
    BeginGroup();
    // The group is open, so this only collects the source, which keeps its live flag until
    // EndModify.
    RecordRemoved(source);
    m_pModifySource = source;
    m_pModifyClone = clone;
    return clone;
}

void kvoCareTaker::BeginModify(qelOwnedPtrArray<kvoGraphicObject>& objects)
{
    ClearModify();
    // A separate list is needed because objects is refilled with clones below. Objects outside a
    // group are left out and so vanish from the caller's list.
    std::vector<kvoGraphicObject*> sources;
    for (kvoGraphicObject* o : objects)
        if (ContainingGroup(o))
            sources.push_back(o);
    // With nothing to change no group is opened, so none is left open.
    if (sources.empty()) {
        objects.Clear();
        return;
    }
    BeginGroup();
    for (kvoGraphicObject* source : sources) {
        kvoGraphicObject* clone = InsertCloneBefore(source);
        RecordRemoved(source);
        m_modifySources.Add(source);
        m_modifyClones.Add(clone);
    }
    objects.Clear();
    for (kvoGraphicObject* clone : m_modifyClones)
        objects.Add(clone);
}

void kvoCareTaker::EndModify()
{
    if (m_modifyClones.GetCount() > 0) {
        // Clone i belongs to source i, as BeginModify adds them in pairs. Two changed objects at
        // step 4 give step 5, with one record of two clones in m_added and one of two sources in
        // m_removed.
        for (int i = 0; i < m_modifyClones.GetCount(); ++i) {
            RecordAdded(m_modifyClones.GetAt(i));
            kvoGraphicObject* source = m_modifySources.GetAt(i);
            source->SetFlags(source->GetFlags() & ~KVO_LIVE);
        }
        EndGroup();
    } else if (m_pModifyClone) {
        RecordAdded(m_pModifyClone);
        EndGroup();
        m_pModifySource->SetFlags(m_pModifySource->GetFlags() & ~KVO_LIVE);
    }
    ClearModify();
}

void kvoCareTaker::CancelModify()
{
    if (!IsModifying())
        return;
    std::vector<kvoGraphicObject*> clones = ToVector(m_modifyClones);
    if (m_pModifyClone)
        clones.push_back(m_pModifyClone);
    for (kvoGraphicObject* clone : clones) {
        // The clone leaves its group before it is deleted, or the child list would keep a dangling
        // pointer.
        if (kvoGroup* parent = ContainingGroup(clone))
            parent->RemoveChild(clone, 0);
        delete clone;
    }
    m_pendingRemoved.Clear();
    m_pendingAdded.Clear();
    m_bGrouping = FALSE;
    ClearModify();
}

// --- undo and redo -------------------------------------------------------------------

void kvoCareTaker::Revive(const kvoMemento& record)
{
    for (int i = 0; i < record.GetCount(); ++i) {
        kvoGraphicObject* o = record.GetAt(i);
        if (!ContainingGroup(o))
            continue;
        // The flag is set first, so Recalc and the callback both find the object live.
        o->SetFlags(o->GetFlags() | KVO_LIVE);
        o->Recalc();
        if (m_pfnRevive)
            m_pfnRevive(o, record.GetStep());
    }
}

void kvoCareTaker::Hide(const kvoMemento& record)
{
    for (int i = 0; i < record.GetCount(); ++i) {
        kvoGraphicObject* o = record.GetAt(i);
        if (!ContainingGroup(o))
            continue;
        o->SetFlags(o->GetFlags() & ~KVO_LIVE);
        if (m_pfnHide)
            m_pfnHide(o, record.GetStep());
    }
}

namespace {

// Handles the records of step s, scanning from the newest; FALSE when there
// were none.
template <typename F>
BOOL ForStep(const qelOwnedPtrArray<kvoMemento>& list, int s, F handle)
{
    BOOL handled = FALSE;
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        const kvoMemento* record = list.GetAt(i);
        // Steps ascend through the list, so nothing before this record can belong to step s.
        if (record->GetStep() < s)
            break;
        if (record->GetStep() == s) {
            handle(*record);
            handled = TRUE;
        }
    }
    return handled;
}

} // namespace

void kvoCareTaker::Undo()
{
    // If step 3 replaced a source by a clone, this revives the source, hides the clone and leaves
    // m_nStep at 2. At -1 no record matches and nothing changes.
    const int s = m_nStep;
    BOOL handled = ForStep(m_removed, s, [this](const kvoMemento& r) { Revive(r); });
    handled |= ForStep(m_added, s, [this](const kvoMemento& r) { Hide(r); });
    if (handled)
        m_nStep = s - 1;
}

void kvoCareTaker::Redo()
{
    // Raised before the records are handled, while Undo lowers it afterwards, so in both
    // directions the callbacks run with m_nStep equal to the step they are given.
    const int s = ++m_nStep;
    BOOL handled = ForStep(m_removed, s, [this](const kvoMemento& r) { Hide(r); });
    handled |= ForStep(m_added, s, [this](const kvoMemento& r) { Revive(r); });
    if (!handled)
        --m_nStep;
}

BOOL kvoCareTaker::CanUndo() const
{
    // The first record of each list is its oldest, so testing it is enough. With m_added at steps
    // 0 and 2 and m_nStep at 0, step 0 can be undone.
    return (m_removed.GetCount() > 0 && m_removed.GetAt(0)->GetStep() <= m_nStep) ||
           (m_added.GetCount() > 0 && m_added.GetAt(0)->GetStep() <= m_nStep);
}

BOOL kvoCareTaker::CanRedo() const
{
    // The last record is the newest: in that same case step 2 is above 0, so there is something to
    // redo.
    return (m_removed.GetCount() > 0 && m_removed.GetAt(m_removed.GetCount() - 1)->GetStep() > m_nStep) ||
           (m_added.GetCount() > 0 && m_added.GetAt(m_added.GetCount() - 1)->GetStep() > m_nStep);
}
