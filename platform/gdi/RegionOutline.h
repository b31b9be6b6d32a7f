#pragma once

// The outline of a pixel set: the closed staircase polygons around its
// pixels, for vector targets. A PDF or EPS page fills or clips with one path
// in place of one rectangle per scan line, a smaller file, and a
// rasteriser at the page's resolution lands on the same pixels, since every
// corner of the outline is a corner of the set's rectangles.

#include <QPainterPath>
#include <QRegion>

class QPaintDevice;

// Every edge runs with the set on the same side, so both fill rules give
// the set; the path says odd-even. Empty for an empty set.
QPainterPath RegionOutline(const QRegion& region);

// A device whose pages take region outlines says so by this property (true);
// others keep one rectangle per row: an anti-aliasing viewer shades the
// rows' seams, which outlines do not have, so a page shown on screen would
// change. The EPS device sets it, its files being rasterised at its own
// resolution.
constexpr const char* kRegionOutlinesProperty = "regionOutlines";
bool TakesRegionOutlines(const QPaintDevice* device);
