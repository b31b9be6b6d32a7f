#pragma once

// Regions: sets of whole pixels (or logical units) made of rectangles, as the
// platform keeps them. A region has no unit of its own; the program keeps the
// clip regions in device pixels and hands logical regions to PaintRgn.
// Rectangles exclude their right and bottom edges.

#include "platform/gdi/GdiObjects.h"

#include <QRegion>

class CDC;

struct RegionData : GdiObjectData {
    UINT Kind() const override { return 8; } // OBJ_REGION
    QRegion region;
};

class CRgn : public CGdiObject {
public:
    CRgn() = default;

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(const RECT* rect);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    // mode ALTERNATE or WINDING; fewer than 3 points make no region.
    BOOL CreatePolygonRgn(const POINT* points, int count, int mode);
    // The closed path of dc (in device units); the path is discarded.
    BOOL CreateFromPath(CDC* dc);
    // Our own: a region from a ready pixel set.
    BOOL CreateFromQRegion(const QRegion& region);

    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(const RECT* rect);
    // Both sources must exist and so must this region; the result kind, or
    // ERROR. Source and destination may be the same region.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* src);
    BOOL EqualRgn(const CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    int GetRgnBox(RECT* rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(const RECT* rect) const;

    operator HRGN() const { return static_cast<HRGN>(m_data.get()); }
    // The pixel set; empty when the region was never created.
    QRegion Region() const;
    bool Exists() const { return m_data != nullptr; }

private:
    QRegion* Mutable();
};

// ERROR, NULLREGION, SIMPLEREGION or COMPLEXREGION of a pixel set.
int RegionKind(const QRegion& r);

// The pixel set of a polygon under a fill rule. Pages repaint the same
// outlines over and over, so the regions worked out last are kept (within a
// memory budget) and found again by their points; any thread may ask.
QRegion PolygonRegion(const QPolygon& polygon, Qt::FillRule rule);
