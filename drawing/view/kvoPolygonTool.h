#pragma once

// Draws a closed, filled polygon click by click; a click on the first vertex
// closes it at once. Shift constrains the next segment as soon as the key
// goes down, without waiting for the pointer to move.

#include "drawing/view/kvoPolyLineTool.h"

class kvoPolygonTool : public kvoClickFigureTool {
public:
    explicit kvoPolygonTool(kvoView* view);

    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    virtual void BeginPolygon(UINT nFlags, int x, int y);
    virtual void FinishPolygon(UINT nFlags, int x, int y);
    void CancelPolygon() { CancelFigure(); }

protected:
    void BeginFigure(UINT nFlags, int x, int y) override { BeginPolygon(nFlags, x, y); }
    void FinishFigure(UINT nFlags, int x, int y) override { FinishPolygon(nFlags, x, y); }

private:
    // Shift went down or up: the band follows at once.
    void ReevaluateShift(UINT flags);
};
