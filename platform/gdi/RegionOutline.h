#pragma once

// The outline of a pixel set: the closed staircase polygons around its
// pixels, for vector targets. A PDF or EPS page fills or clips with one path
// in place of one rectangle per scan line, a smaller file, and a
// rasteriser at the page's resolution lands on the same pixels, since every
// corner of the outline is a corner of the set's rectangles.

#include <QPainterPath>
#include <QRegion>

// Every edge runs with the set on the same side, so both fill rules give
// the set; the path says odd-even. Empty for an empty set.
QPainterPath RegionOutline(const QRegion& region);
