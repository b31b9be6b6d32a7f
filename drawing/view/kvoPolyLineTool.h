#pragma once

// Figures drawn click by click: each click adds a vertex, a dotted band runs
// from the last vertex to the pointer, a double click or a right press
// finishes the figure as one undo step, Backspace takes the last vertex back
// and Escape abandons the figure. The polyline stays open; the polygon tool
// (kvoPolygonTool.h) closes and fills its figure.

#include "drawing/view/kvoSelectTool.h"

class kvoPaper;
class kvoPolygon;

// Drag modes while a figure is drawn.
constexpr int KVO_DRAG_CREATE_POLYLINE = 1010;
constexpr int KVO_DRAG_CREATE_POLYGON = 1011;

// What the polyline and the polygon tools share; they differ only in the
// few settings given to the constructor.
class kvoClickFigureTool : public kvoSelectTool {
public:
    ~kvoClickFigureTool() override;

    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    void OnRButtonDown(UINT nFlags, int x, int y) override;
    HCURSOR GetCursor(const POINT* logical) override;
    void DrawFeedback(CDC* dc) override;
    HCURSOR GetHandleCursor(kvoHandle* handle) override;

    virtual void AddPoint(UINT nFlags, int x, int y);

    // Backspace: the last vertex goes; a figure of one vertex goes whole.
    void RemoveLastPoint();
    // Escape: the figure leaves the page; the tool stays for the next one.
    void CancelFigure();

    // 0 nothing drawn yet, 1 a figure is being drawn, 2 the last one finished.
    int GetDrawState() const { return m_nDrawState; }
    kvoPolygon* GetFigure() const { return m_pFigure; }

protected:
    struct Settings {
        int toolId;
        int drawMode;
        const char* caption;
        DWORD figureFlags;
        BOOL closed;
    };
    kvoClickFigureTool(kvoView* view, const Settings& settings);

    // The virtual begin and finish of each tool, under their own names.
    virtual void BeginFigure(UINT nFlags, int x, int y) = 0;
    virtual void FinishFigure(UINT nFlags, int x, int y) = 0;
    void DoBeginFigure(UINT nFlags, int x, int y);
    // What every figure's first click ends with: added goes onto the page,
    // the tool draws, the mouse is captured and the cursor shows it.
    void StartDrawing(kvoPaper* page, kvoGraphicObject* added);
    void DoFinishFigure(UINT nFlags, int x, int y);
    // The band from the figure's last vertex to p on the window.
    void DrawBand(const POINT& p);
    // The figure in progress out of its page and deleted.
    void DropFigure();
    void TrackFigure(UINT nFlags, int x, int y);

    Settings m_settings;
    int m_nDrawState = 0;
    kvoPolygon* m_pFigure = nullptr;
};

class kvoPolyLineTool : public kvoClickFigureTool {
public:
    explicit kvoPolyLineTool(kvoView* view);

    virtual void BeginPolyLine(UINT nFlags, int x, int y);
    virtual void FinishPolyLine(UINT nFlags, int x, int y);
    void CancelPolyLine() { CancelFigure(); }

protected:
    void BeginFigure(UINT nFlags, int x, int y) override { BeginPolyLine(nFlags, x, y); }
    void FinishFigure(UINT nFlags, int x, int y) override { FinishPolyLine(nFlags, x, y); }
};
