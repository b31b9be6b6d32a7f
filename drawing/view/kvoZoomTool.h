#pragma once

// The zoom tool: the zoom-in variant zooms one step about a click, or fits a
// dragged rectangle to the window; the zoom-out variant zooms out one step
// about a click. The steps are the view's (kvoView::ZoomStep).

#include "drawing/model/kvoLineDraw.h"
#include "drawing/view/kvoMouseTool.h"

class kvoZoomTool : public kvoMouseTool {
public:
    kvoZoomTool(kvoView* view, BOOL zoomIn, int maxZoom, int minZoom);
    ~kvoZoomTool() override;

    void OnLButtonDblClk(UINT nFlags, int x, int y) override;
    void OnLButtonDown(UINT nFlags, int x, int y) override;
    void OnMouseMove(UINT nFlags, int x, int y) override;
    void OnLButtonUp(UINT nFlags, int x, int y) override;
    void OnRButtonDown(UINT nFlags, int x, int y) override;
    HCURSOR GetCursor(const POINT* logical) override;

    BOOL IsZoomIn() const { return m_bZoomIn; }
    BOOL IsDragging() const { return m_bDragging; }
    // The zoom at which the dragged rectangle fills the client area.
    int GetFitZoom();

private:
    void BeginZoomDrag();
    void TrackZoomRect();
    void EndZoomIn();
    // Scroll sizes for the new zoom about the centre point, without flicker.
    void ApplyZoom();

    kvoLineDraw m_feedbackLine;
    BOOL m_bZoomIn;
    BOOL m_bDragging = FALSE;
    int m_nMaxZoom;
    int m_nMinZoom;
};
