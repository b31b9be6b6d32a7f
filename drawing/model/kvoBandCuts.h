#pragma once

// Where a large drawing is cut into bands for several threads. An object is
// drawn in every band it crosses, at nearly its whole cost, so bands of equal
// size over a page whose objects gather in places leave most threads idle:
// the cuts fall where each band holds about as many children.

#include <cstdint>
#include <vector>

class CDC;
class kvoGraphicObject;

struct kvoBandCuts {
    std::vector<int> ends; // each band's end, exclusive: strips, or pixels from the side's start
    int64_t worst = 0;     // cost of the fullest band: its children, unless pixels are weighed too
    int64_t total = 0;     // the same of the whole side

    // Whether bands pay: not where there is one, nor where the fullest would
    // draw over three quarters of what one drawing draws (a small part under
    // large objects), as bands then only multiply the work.
    bool Pay() const { return ends.size() >= 2 && worst * 4 <= total * 3; }
};

// first/last: each child's first and last strip (0 <= first <= last < strips).
// A band of strips i..j holds the children with first <= j and last >= i.
// The least cost of the fullest band over at most `count` bands, a band
// costing perChild for each child it holds and perStrip for each of its
// strips a child covers (by default its children alone).
kvoBandCuts kvoBalancedCuts(const std::vector<int>& first, const std::vector<int>& last, int strips, int count,
                            int64_t perChild = 1, int64_t perStrip = 0);

// The cuts of `length` device pixels from `start` along dc's columns (x) or
// rows, for children drawn on dc with the cull margin of IsCulled; children
// never culled cross every band. With `across`, the pixels the side spans
// the other way, a band's pixels are weighed beside its children: where
// every child crosses every band, as under a strip scrolled into view,
// counting children alone cuts bands of any width.
kvoBandCuts kvoCutIntoBands(CDC* dc, const std::vector<kvoGraphicObject*>& children, int margin, bool columns,
                            int start, int length, int count, int across = 0);
