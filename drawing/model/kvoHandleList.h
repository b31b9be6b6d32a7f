#pragma once

// An object's list of handles (owning). Most objects of a document are never
// selected, so a list built by Defer keeps only what the handles would be made
// from and what was done to them since: positions and flag bits. The handles
// themselves are made on first real use (any access to a handle), and are then
// exactly what making them at once and applying the same steps would give,
// except that a handle's hit square follows the zoom of the moment it is made
// (the square is rebuilt at every draw anyway).

#include "platform/base/qelOwnedPtrArray.h"

#include <vector>

class kvoGraphicObject;
class kvoHandle;
class kvoViewport;

class kvoHandleList {
public:
    kvoHandleList() = default;
    kvoHandleList(const kvoHandleList&) = delete;
    kvoHandleList& operator=(const kvoHandleList&) = delete;
    ~kvoHandleList();

    // Answered without making the handles.
    int GetCount() const;
    BOOL IsBuilt() const { return m_pending.empty(); }
    // Every handle deleted, the list empty.
    BOOL DeleteAll();
    // As n times: a new kvoHandle, Create(&points[i], owner, parent,
    // handleBits), added at the end.
    void Defer(const POINT* points, int n, kvoViewport* owner, kvoGraphicObject* parent, DWORD handleBits);
    // As GetAt(i)->MoveTo(p, 1).
    void MoveHandleTo(int i, const POINT* p);
    // As MoveBy(size) on every handle.
    void MoveAllBy(const SIZE* size);
    // As setting (on) or clearing the flag bits on handle i, or on every one.
    void SetFlagBitsAt(int i, DWORD bits, bool on);
    void SetFlagBits(DWORD bits, bool on);
    // As GetAt(i)->SetParent(parent).
    void SetParentAt(int i, kvoGraphicObject* parent);
    // GetAt(i)->GetFlags() and GetAt(i)->GetCenter().
    DWORD GetFlagsAt(int i) const;
    POINT GetPositionAt(int i) const;
    // The handles of src cloned, each with parent as its parent (what was
    // held before deleted).
    void CopyFrom(const kvoHandleList& src, kvoGraphicObject* parent);

    // These make the handles first.
    kvoHandle* GetAt(int i) const;
    kvoHandle* operator[](int i) const { return GetAt(i); }
    void SetAt(int i, kvoHandle* h);
    void Add(kvoHandle* h);
    void InsertAt(int i, kvoHandle* h);
    void RemoveAt(int i);
    int Find(const kvoHandle* h) const;
    std::vector<kvoHandle*>::const_iterator begin() const;
    std::vector<kvoHandle*>::const_iterator end() const;

private:
    struct Pending {
        POINT made;
        POINT square;   // where the hit square was last worked out
        POINT position; // the handle's centre
        DWORD setBits;
        DWORD clearBits;
        bool moved;
    };
    // Makes the deferred handles, in order, in front of none (the built list
    // is empty while any are deferred).
    void Build() const;

    mutable qelOwnedPtrArray<kvoHandle> m_items{TRUE};
    mutable std::vector<Pending> m_pending;
    kvoViewport* m_pOwner = nullptr;
    kvoGraphicObject* m_pParent = nullptr;
    DWORD m_handleBits = 0;
};
