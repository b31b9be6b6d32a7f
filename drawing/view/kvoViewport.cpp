#include "drawing/view/kvoViewport.h"

#include "drawing/model/FloatToInt.h"

#include <algorithm>

void kvoViewportMapping::Compute(double z, int cw, int ch, int pw, int ph, int mx, int my)
{
    double m = std::max({0.0, horzSize * 10.0, vertSize * 10.0, horzRes * z, vertRes * z});
    if (m < 1.0)
        m = 1.0;
    // Extents stay at or below 32760. A zoom beyond that would make the factor 0
    // and the mapping undefined, so the factor never drops below 1.
    const int k = std::max(1, TruncToInt(32760.0 / m));
    const int winX = horzSize * k * 10, winY = vertSize * k * 10;
    const int vpX = TruncToInt(double(horzRes * k) * z), vpY = TruncToInt(double(vertRes * k) * z);
    const double rx = double(vpX) / winX, ry = double(vpY) / winY;
    // The smaller pixel ratio serves both axes.
    if (ry > rx) {
        windowExt = winX;
        viewportExt = vpX;
    } else {
        windowExt = winY;
        viewportExt = vpY;
    }
    logicalClientCx = MulDiv(cw, std::abs(windowExt), std::abs(viewportExt));
    logicalClientCy = MulDiv(ch, std::abs(windowExt), std::abs(viewportExt));
    offsetX = std::max((logicalClientCx - pw) / 2, mx);
    offsetY = std::max((logicalClientCy - ph) / 2, my);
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

void kvoViewport::ApplyOffsets(const kvoViewportMapping& m)
{
    m_offsetX = m.offsetX;
    m_offsetY = m.offsetY;
}
