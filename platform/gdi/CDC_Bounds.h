#pragma once

// The one place where the drawing context's shapes, paths and lines reach
// Qt's rasteriser: on a pixel target, geometry reaching far past the visible
// pixels is cut to a box around them first, which leaves what can be seen as
// it was. Qt's fixed-point drawing goes wrong (even writes outside the
// image) with coordinates far beyond any page. Internal to platform/gdi.

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>

#include <optional>

namespace gdi {

// The visible output pixels of a pixel target; none for printers and PDF,
// which take every coordinate as it is.
struct OutputBounds {
    bool raster = false;
    QRect visible;

    static OutputBounds Of(const QImage* raster, const QRect& surface, const std::optional<QRegion>& clip)
    {
        OutputBounds b;
        b.raster = raster != nullptr;
        const QRect seen = clip ? clip->boundingRect() & surface : surface;
        b.visible = seen.isEmpty() ? surface : seen;
        return b;
    }
};

// The box around the visible pixels that geometry is cut to, and whether
// extent leaves it.
bool FarOutBox(const OutputBounds& bounds, const QRectF& extent, const QPen& pen, QRectF* box);

// Draws path with the painter's pen and brush, cut to the box when it
// reaches past it.
void DrawBoundedPath(QPainter* p, const QPainterPath& path, const OutputBounds& bounds);

} // namespace gdi
