#pragma once

// The vertex tool: drags single vertices of objects, and a press on an edge
// of a polyline, polygon or leader line puts a new vertex there and drags it
// at once. Each insertion and each drag is one undo step; a key released
// during a drag cancels it.

#include "drawing/view/kvoSelectTool.h"

class kvoVertexTool : public kvoSelectTool {
public:
    explicit kvoVertexTool(kvoView* view);

    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    void OnRButtonDown(UINT nFlags, int x, int y) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    HCURSOR GetCursor(const POINT* logical) override;
    void TrackVertex(UINT nFlags, int x, int y) override;
    void BeginVertexDrag(UINT nFlags, int x, int y) override;
    void EndVertexDrag(UINT nFlags, int x, int y) override;

    // Inserts a vertex into the topmost polygon-based object or leader line
    // whose outline passes near (x, y), within 16 pixels or its line width.
    void InsertVertexAt(UINT nFlags, int x, int y);

    BOOL IsDragging() const { return m_bDragging; }

private:
    // The topmost live child of the page whose outline passes through (x, y).
    kvoGraphicObject* OutlineAt(int x, int y) const;

    BOOL m_bDragging = FALSE;
};
