#include "drawing/model/kvoViewport.h"

#include "drawing/model/FloatToInt.h"
#include "platform/gdi/CDC.h"

#include <QImage>

#include <algorithm>

void kvoViewportMapping::Compute(double z, int cw, int ch, int pw, int ph, int mx, int my)
{
    double m = std::max({0.0, horzSize * 10.0, vertSize * 10.0, horzRes * z, vertRes * z});
    if (m < 1.0)
        m = 1.0;
    // The factor keeps every extent at or below 32760. Past that zoom it would
    // reach 0 and leave no mapping at all, so it stays at least 1.
    const int k = std::max(1, TruncToInt(32760.0 / m));
    const int winX = horzSize * k * 10, winY = vertSize * k * 10;
    const int vpX = TruncToInt(double(int64_t(horzRes) * k) * z),
              vpY = TruncToInt(double(int64_t(vertRes) * k) * z);
    const double rx = double(vpX) / winX, ry = double(vpY) / winY;
    // The smaller pixel ratio serves both axes.
    if (ry > rx) {
        windowExt = winX;
        viewportExt = vpX;
    } else {
        windowExt = winY;
        viewportExt = vpY;
    }
    const int lw = MulDiv(cw, std::abs(windowExt), std::abs(viewportExt));
    const int lh = MulDiv(ch, std::abs(windowExt), std::abs(viewportExt));
    offsetX = std::max((lw - pw) / 2, mx);
    offsetY = std::max((lh - ph) / 2, my);
}

BOOL kvoViewport::PrepareDC(CDC* dc)
{
    const double zoomFactor = m_zoom / 100.0;
    // Written only on a change: selected objects prepare DCs for their
    // handles while the page is drawn in bands on several threads, after the
    // view prepared its own.
    if (m_pOwner && m_pOwner->BackBuffer()) {
        const int cx = m_pOwner->BackBuffer()->width(), cy = m_pOwner->BackBuffer()->height();
        if (m_clientCx != cx || m_clientCy != cy) {
            m_clientCx = cx;
            m_clientCy = cy;
        }
    }
    return SetMapping(dc, zoomFactor, m_clientCx, m_clientCy, m_pageCx, m_pageCy, m_minMarginX, m_minMarginY);
}

BOOL kvoViewport::SetMapping(CDC* dc, double z, int cw, int ch, int pw, int ph, int mx, int my)
{
    dc->SetMapMode(MM_ANISOTROPIC);
    kvoViewportMapping m;
    m.horzSize = dc->GetDeviceCaps(HORZSIZE);
    m.vertSize = dc->GetDeviceCaps(VERTSIZE);
    m.horzRes = dc->GetDeviceCaps(HORZRES);
    m.vertRes = dc->GetDeviceCaps(VERTRES);
    m.Compute(z, cw, ch, pw, ph, mx, my);
    // The window extent goes first: a viewport extent is judged against it.
    dc->SetWindowExt(m.windowExt, m.windowExt);
    dc->SetViewportExt(m.viewportExt, m.viewportExt);
    dc->SetWindowOrg(-m.offsetX, -m.offsetY);
    if (m_offsetX != m.offsetX || m_offsetY != m.offsetY) {
        m_offsetX = m.offsetX;
        m_offsetY = m.offsetY;
    }
    return TRUE;
}

int kvoViewport::GetZoom() const
{
    return std::max(1, TruncToInt(m_zoom));
}

CSize* kvoViewport::GetExtent(CSize* out) const
{
    *out = CSize(m_pageCx + 2 * m_offsetX, m_pageCy + 2 * m_offsetY);
    return out;
}

template <typename F>
void kvoViewport::WithClientDC(F f)
{
    CDC dc;
    if (m_pOwner)
        dc.CreateForWindow(m_pOwner);
    else
        dc.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    PrepareDC(&dc);
    f(dc);
}

int kvoViewport::LogicalToDeviceX(int length)
{
    SIZE s{length, 0};
    WithClientDC([&](CDC& dc) { dc.LPtoDP(&s); });
    return s.cx;
}

void kvoViewport::LogicalToDeviceRect(RECT* rect)
{
    WithClientDC([&](CDC& dc) { dc.LPtoDP(reinterpret_cast<POINT*>(rect), 2); });
}

CSize* kvoViewport::DeviceToLogicalSize(CSize* out, SIZE* inout)
{
    WithClientDC([&](CDC& dc) { dc.DPtoLP(inout); });
    *out = CSize(*inout);
    return out;
}
