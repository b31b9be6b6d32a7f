#pragma once

// Maps the model's logical units (0.1 mm) to pixels at a zoom percentage, with
// one scale for both axes: at zoom 100 a logical unit is 0.1 mm of the
// device's nominal size.

#include "platform/base/Geometry.h"

// The numbers a mapping is made from and what it comes to. Kept apart from the
// device context so that the arithmetic can be checked on its own.
struct kvoViewportMapping {
    // Device metrics: size in millimetres, resolution in pixels.
    int horzSize = 0, vertSize = 0, horzRes = 0, vertRes = 0;
    // Results: the same extent serves both axes.
    int windowExt = 0, viewportExt = 0;
    int offsetX = 0, offsetY = 0;
    int logicalClientCx = 0, logicalClientCy = 0;

    // Fills the results from the metrics, the zoom factor (zoom / 100), the
    // client size in pixels, the page size and the least margins in logical units.
    void Compute(double zoomFactor, int clientCx, int clientCy, int pageCx, int pageCy, int minMarginX,
                 int minMarginY);
};

class kvoViewport {
public:
    kvoViewport() = default;
    virtual ~kvoViewport() = default;

    // The zoom truncated toward zero, never below 1.
    int GetZoom() const;
    // Page plus twice the origin offsets, as left by the last preparation.
    CSize* GetExtent(CSize* out) const;

    // Stores the offsets of a computed mapping, as preparing a DC does.
    void ApplyOffsets(const kvoViewportMapping& m);

    int m_clientCx = 0, m_clientCy = 0; // pixels; refreshed from the owner when it has a window
    int m_pageCx = 0, m_pageCy = 0;     // logical units
    int m_minMarginX = 0, m_minMarginY = 0;
    int m_offsetX = 0, m_offsetY = 0;   // window origin to the page's left/top edge
    double m_zoom = 100.0;              // percent
};
