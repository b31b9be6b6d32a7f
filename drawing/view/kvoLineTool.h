#pragma once

// Draws a straight line by dragging: the press fixes the first end, a dotted
// band with a length readout follows the pointer, the release finishes the
// line as one undo step and ends the tool. A press on an end of a selected
// open figure starts the new line there; a press on one of its inner
// vertices drags that vertex. Other handles and selected objects keep the
// select tool's meaning.

#include "drawing/view/kvoSelectTool.h"

class kvoPolygon;

// Drag mode of a line being dragged.
constexpr int KVO_DRAG_CREATE_LINE = 1001;

class kvoLineTool : public kvoSelectTool {
public:
    explicit kvoLineTool(kvoView* view);
    // A line still being dragged leaves the page with the tool.
    ~kvoLineTool() override;

    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    void OnRButtonDown(UINT nFlags, int x, int y) override;
    HCURSOR GetCursor(const POINT* logical) override;
    void TrackVertex(UINT nFlags, int x, int y) override;
    void BeginVertexDrag(UINT nFlags, int x, int y) override;
    void EndVertexDrag(UINT nFlags, int x, int y) override;

    // Escape during the drag: the line leaves the page, the tool stays.
    virtual void CancelLine();

    kvoPolygon* GetLine() const { return m_pLine; }
    kvoGraphicObject* GetMovingEnd() const { return m_pMovingEnd; }

protected:
    void BeginLine(UINT nFlags, int x, int y);
    void TrackLine(UINT nFlags, int x, int y);
    void FinishLine(UINT nFlags, int x, int y);

private:
    // The line in progress out of the page and deleted.
    void DiscardLine();
    // A vertex drag whose release never came (Escape ended it): the owner
    // is put back as it was. FALSE when none was open.
    BOOL AbandonVertexDrag();

    kvoPolygon* m_pLine = nullptr;
    kvoGraphicObject* m_pMovingEnd = nullptr;
    // The clone a vertex drag edits while its modify step is open.
    kvoGraphicObject* m_pVertexClone = nullptr;
};
