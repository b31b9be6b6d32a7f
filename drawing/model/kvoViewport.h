#pragma once

// Maps the model's logical units (0.1 mm) to pixels of a window or device
// context at a zoom percentage, with one scale for both axes: at zoom 100 a
// logical unit is 0.1 mm of the device's nominal size.

#include "platform/base/Geometry.h"

class CDC;
class GdiWindowSurface;
class kvoViewInterface;

// The numbers a mapping is made from and what it comes to, apart from any
// device context so that the arithmetic can be followed on its own.
struct kvoViewportMapping {
    // Device metrics: nominal size in millimetres, resolution in pixels.
    int horzSize = 0, vertSize = 0, horzRes = 0, vertRes = 0;
    // Results: the same extent serves both axes.
    int windowExt = 0, viewportExt = 0;
    int offsetX = 0, offsetY = 0;

    // zoomFactor is zoom / 100; client size in pixels, page and margins in
    // logical units.
    void Compute(double zoomFactor, int clientCx, int clientCy, int pageCx, int pageCy, int minMarginX,
                 int minMarginY);
};

class kvoViewport {
public:
    // owner: the surface of the window whose client area the mapping fills,
    // or NULL; a user without a window stores the client size itself.
    explicit kvoViewport(GdiWindowSurface* owner = nullptr) : m_pOwner(owner) {}
    virtual ~kvoViewport() = default;

    // Maps dc for the stored zoom and sizes; the client size is refreshed from
    // the owner first. The DC's viewport origin (the scroll position) is kept.
    BOOL PrepareDC(CDC* dc);
    BOOL SetMapping(CDC* dc, double zoomFactor, int clientCx, int clientCy, int pageCx, int pageCy,
                    int minMarginX, int minMarginY);

    // The zoom truncated toward zero, never below 1.
    int GetZoom() const;
    // Page plus twice the origin offsets, as left by the last preparation.
    CSize* GetExtent(CSize* out) const;

    // Conversions on a client DC of the owner (the screen without one),
    // prepared by this viewport; scrolling is not taken into account.
    int LogicalToDeviceX(int length);
    void LogicalToDeviceRect(RECT* rect);
    CSize* DeviceToLogicalSize(CSize* out, SIZE* inout);

    GdiWindowSurface* m_pOwner = nullptr;
    // Set when the owner window is a page view; hit tests need its conversions.
    kvoViewInterface* m_pOwnerView = nullptr;
    int m_clientCx = 0, m_clientCy = 0; // pixels
    int m_pageCx = 0, m_pageCy = 0;     // logical units
    int m_minMarginX = 0, m_minMarginY = 0;
    int m_offsetX = 0, m_offsetY = 0;   // from the window origin to the page's left/top edge
    double m_zoom = 100.0;              // percent

private:
    // Runs f on a prepared client DC of the owner.
    template <typename F>
    void WithClientDC(F f);
};
