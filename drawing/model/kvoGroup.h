#pragma once

// An object made of other objects: it owns an ordered list of children
// (index 0 at the bottom) and does to them whatever is done to it. Its own
// outline is the rectangle that bounds its children.

#include "drawing/model/kvoRect.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoRecordRanges.h"

#include <vector>

// Groups nest at most this deep: a file with deeper groups is damaged, and
// drawing and writing stop there instead of running out of stack.
constexpr int kMaxGroupDepth = 1000;

// Counts the groups being read, drawn or written on this thread for as long
// as it lives. Pages and the canvas pass counted = false: they hold every
// document's objects and are no level of their own.
class kvoGroupDepth {
public:
    explicit kvoGroupDepth(bool counted = true);
    ~kvoGroupDepth();
    kvoGroupDepth(const kvoGroupDepth&) = delete;
    kvoGroupDepth& operator=(const kvoGroupDepth&) = delete;
    bool TooDeep() const;

private:
    bool m_counted;
};

// While one lives, the first page a group record is written or read for on
// its thread notes where its children's records lie in the file, in order:
// what in a record of the canvas belongs to which object of page 1.
class kvoPageChildrenNote {
public:
    explicit kvoPageChildrenNote(kvoRecordRanges& ranges);
    ~kvoPageChildrenNote();
    kvoPageChildrenNote(const kvoPageChildrenNote&) = delete;
    kvoPageChildrenNote& operator=(const kvoPageChildrenNote&) = delete;
    // The page noted, NULL before one, and where its count of children lies.
    const class kvoGroup* Page() const { return m_page; }
    uint64_t CountAt() const { return m_countAt; }

private:
    kvoRecordRanges* m_ranges;
    const class kvoGroup* m_page = nullptr;
    uint64_t m_countAt = 0;
    bool m_taken = false;
    kvoPageChildrenNote* m_previous;
    friend class kvoGroup;
};

class kvoGroup : public kvoRect {
public:
    kvoGroup();
    kvoGroup(const RECT* rect, kvoViewport* owner, DWORD flags);
    kvoGroup(const kvoGroup& other);

    int GetChildCount() const { return m_children.GetCount(); }
    // NULL out of range.
    kvoGraphicObject* GetChild(int i) const;
    // Replaces the pointer at i; the old object is neither deleted nor
    // unparented and the bounds are not recalculated.
    void SetAt(int index, kvoGraphicObject* child);
    // The bounds of the children become the group's outline.
    void RecalcBounds();
    // How many groups deep the object is: 0 for anything but a group, 1 for
    // a group of plain objects. Grouping stops at kMaxGroupDepth.
    static int NestingDepth(kvoGraphicObject* object);

    BOOL Flip(int mode) override;
    ~kvoGroup() override;
    void OnDraw(CDC* dc) override;
    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    BOOL HitTestInside(int x, int y) override;
    BOOL HitTestOutline(int x, int y) override;
    void GetUpdateRect(RECT* out) override;
    kvoGraphicObject* Clone() override;
    void BeginTrack(int dragMode, kvoGraphicObject* handle) override;
    void Track(const POINT* prev, const POINT* cur, UINT keyFlags, kvoGraphicObject* handle, CDC* dc) override;
    void EndTrack(int dragMode, kvoGraphicObject* handle) override;
    void MoveBy(const SIZE* size) override;
    void Rotate(int degrees) override;
    void RotateAbout(int degrees, const POINT* centre) override;
    void Scale(double sx, double sy) override;
    void SetToolMode(int toolId) override;
    void Recalc() override;
    void SetDefaults() override;
    BOOL CanEditMode(int viewMode) override;
    void OnLButtonDblClk(UINT keyFlags, int x, int y) override;
    void OnLButtonDown(UINT keyFlags, int x, int y) override;
    void OnLButtonUp(UINT keyFlags, int x, int y) override;
    void OnMouseMove(UINT keyFlags, int x, int y) override;
    void OnRButtonDown(UINT keyFlags, int x, int y) override;
    void OnRButtonUp(UINT keyFlags, int x, int y) override;
    void OnRButtonDblClk(UINT keyFlags, int x, int y) override;
    // The plain-file record: every child, live or not. A stored child kind
    // that no class answers to fails the read.
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    void Deactivate() override;
    // The document record: live children only. A damaged record throws
    // CArchiveException(badSchema) when loading.
    void Serialize(CArchive& ar, kvoDocument* doc) override;
    void OnDrawContent(CDC* dc) override;

    virtual int IndexOfChild(kvoGraphicObject* child);
    virtual void DrawChildren(CDC* dc);
    virtual BOOL IntersectsRect(const RECT* r);
    // mode 1 also deletes the child.
    virtual void RemoveChild(kvoGraphicObject* child, int mode);
    virtual void RemoveAllChildren();
    // On visible live children: flags |= setMask, then &= ~clearMask; then
    // the same on every child group whatever its flags.
    virtual void SetChildFlags(UINT clearMask, UINT setMask);
    virtual void AddChild(kvoGraphicObject* child);
    // At after + 1; at or past the end appends; after < -1 inserts nothing.
    virtual void InsertChild(int after, kvoGraphicObject* child);

protected:
    struct CopyChildrenOnly {};
    // The copy body shared with the pages: children cloned and parented,
    // drag state copied; no recalculation and no defaults.
    kvoGroup(const kvoGroup& other, CopyChildrenOnly);
    // The insertion rule of groups and canvases; FALSE when nothing was inserted.
    BOOL InsertIntoList(int after, kvoGraphicObject* child);
    void ResetPointTypes();
    // Drawing without handles; FALSE when nothing of the group shows.
    BOOL DrawGroupBody(CDC* dc);
    // Reads one stored child by the plain-file rules; NULL for a damaged one.
    kvoGraphicObject* ReadChild(CFile* file, kvoFileHeader* header);

    qelOwnedPtrArray<kvoGraphicObject> m_children{TRUE};
    std::vector<double> m_relCentreX;
    std::vector<double> m_relCentreY;
    int m_nStartWidth = 0;
    int m_nStartHeight = 0;
};
