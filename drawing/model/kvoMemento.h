#pragma once

// One record of the undo history: the objects that one numbered step
// removed, or the ones it added. A record never owns its objects; the tree
// does.

#include "drawing/model/kvoGraphicObject.h"

class kvoMemento {
public:
    kvoMemento(kvoGraphicObject* object, int step);
    // The objects in the given order.
    kvoMemento(kvoGraphicObject** objects, int count, int step);
    kvoMemento(const kvoMemento&) = delete;
    kvoMemento& operator=(const kvoMemento&) = delete;
    ~kvoMemento();

    int GetStep() const { return m_nStep; }
    int GetCount() const { return m_objects.GetCount(); }
    kvoGraphicObject* GetAt(int i) const { return m_objects.GetAt(i); }

private:
    qelOwnedPtrArray<kvoGraphicObject> m_objects{FALSE};
    int m_nStep;
};
