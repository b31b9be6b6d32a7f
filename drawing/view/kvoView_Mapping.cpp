// The view's mapping: preparing device contexts, the cached conversions, the
// scroll sizes and the zoom that fits the window.
#include "drawing/view/kvoView.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoLibrary.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

// The minimum margin: 1.25 times the page size.
int MarginOf(int pageLength)
{
    return TruncToInt(0.5 * (2.5 * pageLength));
}

} // namespace

void kvoView::PrepareScrollDC(CDC* dc) const
{
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    if (dc->IsPrinting()) {
        dc->SetViewportOrg(0, 0);
        return;
    }
    const CPoint scroll = GetScrollPosition();
    dc->SetViewportOrg(-scroll.x, -scroll.y);
}

void kvoView::OnPrepareDC(CDC* dc, kvoPrintInfo*)
{
    if (!dc)
        return;
    PrepareScrollDC(dc);
    if (dc->IsPrinting()) {
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(100, 100);
        const int hs = dc->GetDeviceCaps(HORZSIZE), vs = dc->GetDeviceCaps(VERTSIZE);
        if (hs > 0 && vs > 0)
            dc->SetViewportExt(dc->GetDeviceCaps(HORZRES) * 10 / hs, dc->GetDeviceCaps(VERTRES) * 10 / vs);
        // The page's own corner sits on the paper's corner: the device origin
        // is the corner of the printable area. The offset is that of the
        // device printed on, which need not be the default printer.
        const POINT offset = PrintableOffsetOf(*dc);
        dc->SetWindowOrg(offset.x - m_printPositionOffset.x, offset.y - m_printPositionOffset.y);
        return;
    }
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return;
    const CSize size = page->GetPaperSize();
    m_viewport.m_pageCx = size.cx;
    m_viewport.m_pageCy = size.cy;
    m_viewport.m_minMarginX = MarginOf(size.cx);
    m_viewport.m_minMarginY = MarginOf(size.cy);
    m_viewport.PrepareDC(dc);
}

POINT kvoView::PrintableOffsetOf(const CDC& dc)
{
    auto axis = [&](int offsetIndex, int resIndex, int sizeIndex) -> LONG {
        const int size = dc.GetDeviceCaps(sizeIndex);
        if (size <= 0)
            return 0;
        const int pixelsPerMm = dc.GetDeviceCaps(resIndex) / size;
        if (pixelsPerMm <= 0)
            return 0;
        return dc.GetDeviceCaps(offsetIndex) * 10 / pixelsPerMm;
    };
    return POINT{axis(PHYSICALOFFSETX, HORZRES, HORZSIZE), axis(PHYSICALOFFSETY, VERTRES, VERTSIZE)};
}

const kvoView::Mapping& kvoView::CurrentMapping()
{
    const ScreenMetrics& screen = GetScreenMetrics();
    MappingKey key;
    key.zoom = m_viewport.m_zoom;
    key.clientCx = viewport()->width();
    key.clientCy = viewport()->height();
    kvoPaper* page = GetCurrentPage();
    if (page) {
        const CSize size = page->GetPaperSize();
        key.pageCx = size.cx;
        key.pageCy = size.cy;
    }
    key.horzSize = screen.horzSizeMM;
    key.vertSize = screen.vertSizeMM;
    key.horzRes = screen.horzRes;
    key.vertRes = screen.vertRes;
    if (!(key == m_mappingKey)) {
        m_mappingKey = key;
        if (page) {
            kvoViewportMapping m;
            m.horzSize = key.horzSize;
            m.vertSize = key.vertSize;
            m.horzRes = key.horzRes;
            m.vertRes = key.vertRes;
            m.Compute(key.zoom / 100.0, key.clientCx, key.clientCy, key.pageCx, key.pageCy, MarginOf(key.pageCx),
                      MarginOf(key.pageCy));
            m_mapping.windowExt = m.windowExt;
            m_mapping.viewportExt = m.viewportExt;
            m_mapping.windowOrg = CPoint(-m.offsetX, -m.offsetY);
            m_viewport.m_clientCx = key.clientCx;
            m_viewport.m_clientCy = key.clientCy;
            m_viewport.m_pageCx = key.pageCx;
            m_viewport.m_pageCy = key.pageCy;
            m_viewport.m_minMarginX = MarginOf(key.pageCx);
            m_viewport.m_minMarginY = MarginOf(key.pageCy);
            m_viewport.m_offsetX = m.offsetX;
            m_viewport.m_offsetY = m.offsetY;
        } else {
            m_mapping.windowExt = m_mapping.viewportExt = 1;
            m_mapping.windowOrg = CPoint(0, 0);
        }
    }
    const CPoint scroll = GetScrollPosition();
    m_mapping.viewportOrg = CPoint(-scroll.x, -scroll.y);
    return m_mapping;
}

// --- conversions ----------------------------------------------------------------------------

CPoint* kvoView::DeviceToLogical(CPoint* out, POINT* inout)
{
    const Mapping& m = CurrentMapping();
    inout->x = MulDiv(inout->x - m.viewportOrg.x, m.windowExt, m.viewportExt) + m.windowOrg.x;
    inout->y = MulDiv(inout->y - m.viewportOrg.y, m.windowExt, m.viewportExt) + m.windowOrg.y;
    *out = CPoint(*inout);
    return out;
}

CPoint* kvoView::LogicalToDevice(CPoint* out, POINT* inout)
{
    const Mapping& m = CurrentMapping();
    inout->x = MulDiv(inout->x - m.windowOrg.x, m.viewportExt, m.windowExt) + m.viewportOrg.x;
    inout->y = MulDiv(inout->y - m.windowOrg.y, m.viewportExt, m.windowExt) + m.viewportOrg.y;
    *out = CPoint(*inout);
    return out;
}

void kvoView::DeviceToLogicalRect(RECT* rect)
{
    CPoint ignored;
    DeviceToLogical(&ignored, reinterpret_cast<POINT*>(&rect->left));
    DeviceToLogical(&ignored, reinterpret_cast<POINT*>(&rect->right));
}

void kvoView::LogicalToDeviceRect(RECT* rect)
{
    CPoint ignored;
    LogicalToDevice(&ignored, reinterpret_cast<POINT*>(&rect->left));
    LogicalToDevice(&ignored, reinterpret_cast<POINT*>(&rect->right));
}

CSize* kvoView::DeviceToLogicalSize(CSize* out, SIZE* inout)
{
    const Mapping& m = CurrentMapping();
    inout->cx = MulDiv(inout->cx, std::abs(m.windowExt), std::abs(m.viewportExt));
    inout->cy = MulDiv(inout->cy, std::abs(m.windowExt), std::abs(m.viewportExt));
    *out = CSize(*inout);
    return out;
}

CSize* kvoView::LogicalToDeviceSize(CSize* out, SIZE* inout)
{
    const Mapping& m = CurrentMapping();
    inout->cx = MulDiv(inout->cx, std::abs(m.viewportExt), std::abs(m.windowExt));
    inout->cy = MulDiv(inout->cy, std::abs(m.viewportExt), std::abs(m.windowExt));
    *out = CSize(*inout);
    return out;
}

int kvoView::LogicalToDeviceX(int length)
{
    SIZE s{length, 0};
    CSize out;
    return LogicalToDeviceSize(&out, &s)->cx;
}

int kvoView::DeviceToLogicalX(int length)
{
    SIZE s{length, 0};
    CSize out;
    return DeviceToLogicalSize(&out, &s)->cx;
}

int kvoView::LogicalToDeviceY(int length)
{
    SIZE s{0, length};
    CSize out;
    return LogicalToDeviceSize(&out, &s)->cy;
}

int kvoView::DeviceToLogicalY(int length)
{
    SIZE s{0, length};
    CSize out;
    return DeviceToLogicalSize(&out, &s)->cy;
}

// --- scrolling ----------------------------------------------------------------------------------

CPoint kvoView::GetScrollPosition() const
{
    return CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void kvoView::SetScrollSizes(CSize total)
{
    m_scrollTotal = total;
    const CSize client = ClientSize();
    m_blockScrollNotify = true;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, int(total.cx) - int(client.cx)));
    v->setRange(0, std::max(0, int(total.cy) - int(client.cy)));
    h->setPageStep(std::max(1, int(client.cx)));
    v->setPageStep(std::max(1, int(client.cy)));
    h->setSingleStep(std::max(1, int(total.cx) / 100));
    v->setSingleStep(std::max(1, int(total.cy) / 100));
    m_blockScrollNotify = false;
}

void kvoView::ScrollToPosition(CPoint pixels)
{
    m_blockScrollNotify = true;
    horizontalScrollBar()->setValue(pixels.x);
    verticalScrollBar()->setValue(pixels.y);
    m_blockScrollNotify = false;
    InvalidateDeviceRect(viewport()->rect());
}

void kvoView::ScrollCenterTo(CPoint center)
{
    const Mapping& m = CurrentMapping();
    const CSize client = ClientSize();
    SIZE half{client.cx / 2, client.cy / 2};
    CSize halfLogical;
    DeviceToLogicalSize(&halfLogical, &half);
    const int lx = center.x - halfLogical.cx, ly = center.y - halfLogical.cy;
    // The position in pixels with the scroll origin at 0.
    ScrollToPosition(CPoint(MulDiv(lx - m.windowOrg.x, m.viewportExt, m.windowExt),
                            MulDiv(ly - m.windowOrg.y, m.viewportExt, m.windowExt)));
}

void kvoView::scrollContentsBy(int dx, int dy)
{
    if (m_blockScrollNotify)
        return;
    // Moved by the user: the centre follows, and the page drawn so far moves
    // along; only what comes into view is drawn.
    CPoint center;
    GetClientCenter(&center);
    m_centerPoint = center;
    m_scrollBarPosition = CPoint(MulDiv(horizontalScrollBar()->value(), m_viewport.GetZoom(), 100),
                                 MulDiv(verticalScrollBar()->value(), m_viewport.GetZoom(), 100));
    ScrollKept(dx, dy);
}

void kvoView::UpdateScrollSizes(int cx, int cy)
{
    if (cx <= 0 || cy <= 0 || !m_scrollSizesSet || !GetCanvas())
        return;
    m_viewport.m_clientCx = cx;
    m_viewport.m_clientCy = cy;
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return;
    const CSize pageSize = page->GetPaperSize();
    const ScreenMetrics& screen = GetScreenMetrics();

    if (m_bFitToWindow) {
        RECT e;
        page->GetDrawingExtent(&e);
        // The extent in pixels at its natural size (0.1 mm of the screen).
        const int ew = MulDiv(std::abs(e.right - e.left), screen.horzRes, screen.horzSizeMM * 10);
        const int eh = MulDiv(std::abs(e.bottom - e.top), screen.vertRes, screen.vertSizeMM * 10);
        if (ew > 0 && eh > 0) {
            RECT fitted{0, 0, ew, eh};
            const RECT frame{0, 0, std::max(1, cx - 10), std::max(1, cy - 10)};
            kvoLibrary::FitRectKeepAspect(fitted, frame);
            const int zx = MulDiv(100, fitted.right - fitted.left, ew);
            const int zy = MulDiv(100, fitted.bottom - fitted.top, eh);
            m_viewport.m_zoom = std::max(1, std::min(zx, zy));
        }
        m_centerPoint = CPoint(pageSize.cx / 2, pageSize.cy / 2);
        CSize extent;
        CurrentMapping();
        m_viewport.GetExtent(&extent);
        SIZE ext = extent;
        CSize pixels;
        LogicalToDeviceSize(&pixels, &ext);
        SetScrollSizes(pixels);
        ScrollCenterTo(m_centerPoint);
        return;
    }

    CurrentMapping();
    CSize extent;
    m_viewport.GetExtent(&extent);
    SIZE ext = extent;
    CSize pixels;
    LogicalToDeviceSize(&pixels, &ext);
    int ex = pixels.cx, ey = pixels.cy;
    if (cx >= ex)
        ex = 1;
    if (cy >= ey && ey > 0) {
        ey = 1;
        m_centerPoint = CPoint(pageSize.cx / 2, pageSize.cy / 2);
        SetScrollSizes(CSize(ex, 1));
        return;
    }
    SetScrollSizes(CSize(ex, ey));
    SIZE clientLogical{cx, cy};
    CSize cl;
    DeviceToLogicalSize(&cl, &clientLogical);
    SIZE back{ex, ey};
    CSize l;
    DeviceToLogicalSize(&l, &back);
    if (cl.cx >= l.cx)
        m_centerPoint.x = l.cx / 2;
    if (cl.cy >= l.cy)
        m_centerPoint.y = l.cy / 2;
    ScrollCenterTo(m_centerPoint);
}
