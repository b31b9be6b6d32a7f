#pragma once

// Draws a leader line click by click, as the polyline tool does, with a text
// box at its end; a double click or a right press finishes it and the
// one-line text dialog asks for the text. A leader shorter than 10 mm both
// ways goes again and the tool stays.

#include "drawing/view/kvoPolyLineTool.h"

class kvoLineText;

constexpr int KVO_DRAG_CREATE_LINE_TEXT = 1014;

class kvoLineTextTool : public kvoPolyLineTool {
public:
    explicit kvoLineTextTool(kvoView* view);
    ~kvoLineTextTool() override;

    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    HCURSOR GetCursor(const POINT* logical) override;
    void AddPoint(UINT nFlags, int x, int y) override;
    void BeginPolyLine(UINT nFlags, int x, int y) override { BeginLineText(nFlags, x, y); }
    void FinishPolyLine(UINT nFlags, int x, int y) override { FinishLineText(nFlags, x, y); }

    virtual void BeginLineText(UINT nFlags, int x, int y);
    virtual void FinishLineText(UINT nFlags, int x, int y);
    // Backspace: the last point goes; a leader of one point goes whole.
    virtual void RemoveLastPoint();
    // Escape: the leader in progress leaves the page; the tool stays.
    virtual void CancelLineText();

    kvoLineText* GetLineText() const { return m_pLineText; }

private:
    // The leader in progress off the page and deleted.
    void DropLineText();

    kvoLineText* m_pLineText = nullptr;
};
