#pragma once

// Embedded and linked objects. An OLE object on a page is two things: the
// client item that holds the object's data in the document's compound file,
// and the page object with a place in the tree, a rectangle and a record,
// which refers to its item by position in the document's item list.
//
// This system has no OLE servers: items come only from documents that hold
// them, are never opened or activated, and are written back as they were
// read. An item that was read draws as a labelled frame.

#include "drawing/model/kvoRect.h"

class kvoDocument;
class kvoOleObject;

// What a server tells its client item.
enum OLE_NOTIFICATION {
    OLE_CHANGED = 0,
    OLE_SAVED = 1,
    OLE_CLOSED = 2,
    OLE_RENAMED = 3,
    OLE_CHANGED_STATE = 4,
    OLE_CHANGED_ASPECT = 5,
};

class kvoOleItem {
public:
    kvoOleItem(kvoDocument* container, kvoOleObject* object);
    kvoOleItem(const kvoOleItem&) = delete;
    kvoOleItem& operator=(const kvoOleItem&) = delete;
    virtual ~kvoOleItem();

    kvoDocument* GetDocument() const { return m_pDocument; }
    // Never in place: items open in their server's own window, if at all.
    virtual BOOL CanActivate() { return FALSE; }
    virtual void OnChange(OLE_NOTIFICATION code, DWORD param);

    // The object's extent in 0.01 mm as its server last reported it;
    // FALSE while no server has reported one.
    BOOL GetExtent(SIZE* out) const;
    void SetExtent(const SIZE& extent);
    // The object takes the extent's size at its top-left corner; FALSE when
    // there is no object or extent, or the size is already that.
    BOOL UpdateExtent();

    // 1 while open in its server.
    int m_bOpen = 0;
    int m_bResizeOnClose = 1;
    kvoOleObject* m_pObject;

private:
    kvoDocument* m_pDocument;
    BOOL m_hasExtent = FALSE;
    SIZE m_extent{0, 0};
};

class kvoOleObject : public kvoSimpleRect {
public:
    static constexpr DWORD KIND = 0xA3;

    kvoOleObject(const RECT* rect, int itemIndex, kvoViewport* owner, kvoDocument* doc);
    // 800 x 500 at the origin.
    kvoOleObject(int itemIndex, kvoViewport* owner, kvoDocument* doc);
    // Shares the item: a copy is a second page object on the same item.
    kvoOleObject(const kvoOleObject& other);

    int GetItemIndex() const { return m_nItemIndex; }
    void SetItemIndex(int index) { m_nItemIndex = index; }
    kvoDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(kvoDocument* doc) { m_pDocument = doc; }
    // The document's item at the index; NULL without a document or beyond the list.
    kvoOleItem* GetOleItem() const;
    // The item's extent (0.01 mm) in 0.1 mm becomes the frame from (0, 0).
    void SetSizeFromItem(kvoOleItem* item);

    void Reserved7(int, int, int) override {}
    ~kvoOleObject() override;
    void OnDraw(CDC* dc) override;
    BOOL HitTestInside(int x, int y) override;
    kvoGraphicObject* Clone() override;
    void Recalc() override;
    void OnLButtonDblClk(UINT, int, int) override {}
    // The record of the base, two reserved ints, the item index. A damaged
    // frame fails the read.
    BOOL Read(CFile* file, kvoFileHeader* header) override;
    BOOL Write(CFile* file, kvoFileHeader* header) override;
    void OnDrawContent(CDC* dc) override;

    int m_nReserved1 = 0;
    int m_nReserved2 = 0;

private:
    // The item's stand-in picture: its frame with a label.
    void DrawItem(CDC* dc);

    int m_nItemIndex = 0;
    kvoDocument* m_pDocument = nullptr;
};
