#pragma once

// The program's undo history. It never copies object state and never frees
// an object: a removed object loses its live flag, an added one is inserted
// live, and a changed one is replaced by a clone beside it. Undoing a step
// revives what it removed and hides what it added; redoing does the reverse.
// Steps are numbered from 0 after initialisation; there is no depth limit.

#include "drawing/model/kvoMemento.h"

class kvoGraphicObject;
class kvoView;

class kvoCareTaker {
public:
    // Called after an object has been hidden or revived, with its step.
    using Callback = void (*)(kvoGraphicObject* object, int step);

    explicit kvoCareTaker(kvoView* view = nullptr);
    kvoCareTaker(const kvoCareTaker&) = delete;
    kvoCareTaker& operator=(const kvoCareTaker&) = delete;
    ~kvoCareTaker();

    // Forgets every step; the next recorded step is 0.
    void Initialize(kvoView* view, Callback hide, Callback revive);

    // One step each, or part of the open group.
    void RecordRemoved(kvoGraphicObject* object);
    void RecordAdded(kvoGraphicObject* object);
    // Everything recorded in between is one step. A group with nothing in
    // it takes no step. Prefer kvoUndoGroup, which cannot be left open.
    void BeginGroup();
    void EndGroup();

    // Puts a clone in the source's place for the caller to edit; NULL (and
    // nothing begun) for an object that is not in a group.
    kvoGraphicObject* BeginModifyObject(kvoGraphicObject* source);
    // The same for a list: the caller's list comes back holding the clones.
    // An empty list begins nothing.
    void BeginModify(qelOwnedPtrArray<kvoGraphicObject>& objects);
    // The clones recorded as added, the sources hidden, as one step.
    void EndModify();
    // Drops an open modify step: the clones leave their groups and are
    // deleted, the sources stay as they were, nothing is recorded.
    void CancelModify();
    BOOL IsModifying() const { return m_pModifyClone != nullptr || m_modifyClones.GetCount() > 0; }

    void Undo();
    void Redo();
    BOOL CanUndo() const;
    BOOL CanRedo() const;

    int GetCurrentStep() const { return m_nStep; }
    BOOL IsGrouping() const { return m_bGrouping; }

private:
    // Stores a record of a new step, dropping every undone step first.
    void Store(qelOwnedPtrArray<kvoMemento>& list, kvoMemento* record);
    void DiscardFrom(int step);
    void Revive(const kvoMemento& record);
    void Hide(const kvoMemento& record);
    // Puts a clone of source before it in its parent; NULL when it has none.
    kvoGraphicObject* InsertCloneBefore(kvoGraphicObject* source);
    void ClearModify();

    qelOwnedPtrArray<kvoMemento> m_removed{TRUE};
    qelOwnedPtrArray<kvoMemento> m_added{TRUE};
    qelOwnedPtrArray<kvoGraphicObject> m_modifyClones{FALSE};
    qelOwnedPtrArray<kvoGraphicObject> m_modifySources{FALSE};
    kvoGraphicObject* m_pModifyClone = nullptr;
    kvoGraphicObject* m_pModifySource = nullptr;
    int m_bGrouping = FALSE;
    int m_nStep = -1;
    qelOwnedPtrArray<kvoGraphicObject> m_pendingRemoved{FALSE};
    qelOwnedPtrArray<kvoGraphicObject> m_pendingAdded{FALSE};
    Callback m_pfnRevive = nullptr;
    Callback m_pfnHide = nullptr;
};

// The program's one history, alive for the whole run.
kvoCareTaker& GetCareTaker();

// One gesture, one step: begins a group and ends it however the scope is
// left. Inside a group already open it adds to that group instead of
// starting over, which would drop what the outer one has collected.
class kvoUndoGroup {
public:
    explicit kvoUndoGroup(kvoCareTaker& history) : m_history(history), m_owns(!history.IsGrouping())
    {
        if (m_owns)
            m_history.BeginGroup();
    }
    ~kvoUndoGroup()
    {
        if (m_owns)
            m_history.EndGroup();
    }
    kvoUndoGroup(const kvoUndoGroup&) = delete;
    kvoUndoGroup& operator=(const kvoUndoGroup&) = delete;

private:
    kvoCareTaker& m_history;
    bool m_owns;
};
