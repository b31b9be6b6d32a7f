#pragma once

// The root of a document's object tree: a group whose children are the
// pages. Exactly one live page is current (the first that is visible and
// live); the canvas draws and hit-tests only that page, with the grid.

#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoKinds.h"

// Canvas state flags.
constexpr DWORD KVO_CANVAS_GRID = 0x80;
constexpr DWORD KVO_CANVAS_PRINTABLE_AREA = 0x1000;

class kvoCanvas : public kvoGroup {
public:
    kvoCanvas();
    // With its first page.
    explicit kvoCanvas(kvoViewport* owner);

    kvoPaper* GetCurrentPage();
    // In the child list, dead pages counted; -1 without a current page.
    int GetCurrentPageIndex();
    // The n-th live page; NULL out of range.
    kvoPaper* GetPage(int n);
    // Out of range shows page 0.
    void SetCurrentPage(int n);
    // No wrap-around: each stays put at its end of the list.
    void NextPage();
    void PrevPage();
    void FirstPage();
    void LastPage();
    CSize GetPageSize();
    // In device pixels through the owner viewport; 0 without one.
    int GetGridDevicePitch();
    void DrawGrid(CDC* dc);
    void DrawPrintableArea(CDC* dc);

    // Half the visible grid spacing, in logical units.
    int GetGridPitch() const { return m_nGridPitch; }
    void SetGridPitch(int pitch) { m_nGridPitch = pitch; }
    COLORREF GetGridColor() const { return m_gridColor; }
    void SetGridColor(COLORREF c) { m_gridColor = c; }
    // 0 lines, 1 dots, 2 crosses.
    int GetGridStyle() const { return m_nGridStyle; }
    void SetGridStyle(int style) { m_nGridStyle = style; }

    ~kvoCanvas() override;
    kvoGraphicObject* HitTest(const POINT* p) override;
    void OnDraw(CDC* dc) override;
    void DrawLine(CDC* dc, kvoLineDraw* line) override;
    // Starts over with one new page.
    void SetDefaults() override;
    void OnDrawContent(CDC* dc) override;
    void DrawChildren(CDC* dc) override;

    virtual void AddPage(kvoPaper* page);
    // Also makes the page visible and live; the caller then moves to it.
    virtual void InsertPage(int after, kvoPaper* page);
    virtual void RemovePages(BOOL deleteThem);
    // Live pages only.
    virtual int GetPageCount();

private:
    // Moves the current page's visible flag to the page at index to.
    void MoveCurrentTo(int from, int to);
    void InvalidateView();
    // Tells the owner view that another page is current.
    void NotifyCurrentPage();
    void DrawGridLines(CDC* dc, const RECT& page, const RECT& client);
    void DrawGridMarks(CDC* dc, const RECT& page, const RECT& client, BOOL dots);

    int m_nGridPitch = 50;
    COLORREF m_gridColor = 0;
    int m_nReserved = 0;
    int m_nGridStyle = 0;
};
