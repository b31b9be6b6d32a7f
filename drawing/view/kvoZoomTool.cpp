/*
 * Turns mouse clicks and drags into zoom changes of the view. A press records the start point and,
 * for zooming in, starts a drag with the mouse captured; moves update the current point, and the
 * release picks either a fit to the rectangle or a single step. The points are logical and shared
 * by all handlers, so they must be up to date before the fit is calculated. A new zoom is followed
 * by the centre point, then the scroll sizes, then a redraw.
 */
#include "drawing/view/kvoZoomTool.h"

#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoResource.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/CDC.h"

#include <algorithm>

namespace {

RECT Normalised(POINT a, POINT b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

// The NOTXOR pen makes a second drawing of the same rectangle erase the first.
kvoZoomTool::kvoZoomTool(kvoView* view, BOOL zoomIn, int maxZoom, int minZoom)
    : kvoMouseTool(nullptr), m_feedbackLine(1, 0, PS_DOT, TRUE, R2_NOTXORPEN, ""), m_bZoomIn(zoomIn),
      m_nMaxZoom(maxZoom), m_nMinZoom(minZoom)
{
    m_pView = view;
    m_nToolId = KVO_TOOL_ZOOM;
    if (m_pView)
        m_pView->SetDragMode(KVO_DRAG_ZOOM);
    m_bFirstFeedback = TRUE;
    m_strCaption = "ズーム"_sj;
    m_bOneShot = FALSE;
}

kvoZoomTool::~kvoZoomTool() = default;

// Starts no drag, so a release after this alone leaves the zoom of a zoom-in tool unchanged.
void kvoZoomTool::OnLButtonDblClk(UINT, int x, int y)
{
    if (m_pView)
        m_ptStart = m_ptPrev = POINT{x, y};
}

void kvoZoomTool::OnLButtonDown(UINT nFlags, int x, int y)
{
    m_nLastFlags = nFlags;
    if (m_bZoomIn)
        BeginZoomDrag();
    // A click without a move is a rectangle of no size, not one to the last
    // pointer position.
    m_ptStart = m_ptPrev = m_ptCurrent = POINT{x, y};
}

void kvoZoomTool::OnMouseMove(UINT nFlags, int x, int y)
{
    m_nLastFlags = nFlags;
    m_ptCurrent = POINT{x, y};
    if (m_bDragging)
        TrackZoomRect();
}

void kvoZoomTool::OnRButtonDown(UINT nFlags, int, int)
{
    m_nLastFlags = nFlags;
}

HCURSOR kvoZoomTool::GetCursor(const POINT*)
{
    return m_bZoomIn ? kvoResource::CursorZoomIn : kvoResource::CursorZoomOut;
}

void kvoZoomTool::BeginZoomDrag()
{
    m_bDragging = TRUE;
    if (m_pView)
        m_pView->SetMouseCapture();
}

void kvoZoomTool::TrackZoomRect()
{
    if (!m_pView)
        return;
    CClientDC dc(m_pView->GetWindowSurface());
    m_pView->OnPrepareDC(&dc);
    if (!m_bFirstFeedback) {
        RECT old = Normalised(m_ptStart, m_ptPrev);
        kvoFeedbackLine.DrawRect(&dc, &old);
    }
    RECT now = Normalised(m_ptStart, m_ptCurrent);
    kvoFeedbackLine.DrawRect(&dc, &now);
    m_ptPrev = m_ptCurrent;
    m_bFirstFeedback = FALSE;
}

// Expects the new zoom and centre point to be set already. Updates are off meanwhile, so the
// caller has to redraw.
void kvoZoomTool::ApplyZoom()
{
    m_pView->setUpdatesEnabled(false);
    m_pView->UpdateScrollSizes(m_pView->viewport()->width(), m_pView->viewport()->height());
    m_pView->setUpdatesEnabled(true);
}

// Measures the rectangle in pixels at the current zoom, so it must run before the zoom changes. If
// a 200 by 100 rectangle at zoom 50 fits the client as 800 by 400, W is 400 and zx is 200: four
// times as large, four times the zoom. The smaller axis counts, capped at the maximum; -1 means no
// fit.
int kvoZoomTool::GetFitZoom()
{
    RECT r = Normalised(m_ptStart, m_ptPrev);
    m_pView->LogicalToDeviceRect(&r);
    const int w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
    const RECT client{0, 0, m_pView->viewport()->width(), m_pView->viewport()->height()};
    const int z = m_pView->GetViewport()->GetZoom();
    // A rectangle of no pixels at a low zoom has no proportions: a step in.
    if (w <= 0 || h <= 0)
        return -1;
    RECT f{0, 0, w, h};
    kvoLibrary::FitRectKeepAspect(f, client);
    const int W = MulDiv(f.right - f.left, z, 100), H = MulDiv(f.bottom - f.top, z, 100);
    const int zx = MulDiv(100, W, w), zy = MulDiv(100, H, h);
    return std::min({zx, zy, m_nMaxZoom});
}

void kvoZoomTool::EndZoomIn()
{
    m_pView->ReleaseMouseCapture();
    m_bDragging = FALSE;
    // GetZoom truncates, so 400.5 already counts as a maximum of 400.
    if (m_pView->GetViewport()->GetZoom() == m_nMaxZoom)
        return;
    const RECT r = Normalised(m_ptStart, m_ptCurrent);
    const CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    int fit = -1;
    // Anything under 10 logical units on either side counts as a click and zooms one step.
    if (r.right - r.left >= 10 && r.bottom - r.top >= 10) {
        CClientDC dc(m_pView->GetWindowSurface());
        m_pView->OnPrepareDC(&dc);
        RECT last = Normalised(m_ptStart, m_ptPrev);
        if (!m_bFirstFeedback)
            m_feedbackLine.DrawRect(&dc, &last);
        // GetFitZoom reads m_ptPrev, not m_ptCurrent, so the final point has to be stored first.
        m_ptPrev = m_ptCurrent;
        m_bFirstFeedback = TRUE;
        fit = GetFitZoom();
    }
    if (fit > 0) {
        m_pView->SetFitToWindow(FALSE);
        m_pView->GetViewport()->m_zoom = fit;
    } else {
        m_pView->ZoomStep(TRUE);
    }
    m_pView->SetCenterPoint(centre);
    ApplyZoom();
    m_pView->Redraw();
}

void kvoZoomTool::OnLButtonUp(UINT nFlags, int x, int y)
{
    m_nLastFlags = nFlags;
    if (!m_pView)
        return;
    if (!m_bZoomIn) {
        if (m_pView->GetViewport()->GetZoom() == m_nMinZoom)
            return;
        m_pView->ZoomStep(FALSE);
        m_pView->SetCenterPoint(CPoint(x, y));
        ApplyZoom();
    } else if (m_bDragging) {
        EndZoomIn();
    }
    m_ptStart = m_ptPrev = POINT{x, y};
    m_pView->Redraw();
}
