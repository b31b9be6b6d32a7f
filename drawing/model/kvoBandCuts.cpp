#include "drawing/model/kvoBandCuts.h"

#include "drawing/model/kvoGraphicObject.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels a strip covers: the finest cut.
constexpr int kStrip = 8;
// What setting up one child's drawing costs in a band, as pixels of it
// drawn: about 20 us against 0.3 ns a pixel on the flyer page.
constexpr int64_t kChildPixels = 65536;

} // namespace

kvoBandCuts kvoBalancedCuts(const std::vector<int>& first, const std::vector<int>& last, int strips, int count,
                            int64_t perChild, int64_t perStrip)
{
    kvoBandCuts none;
    none.total = int64_t(first.size()) * perChild;
    if (strips < 1 || count < 1)
        return none;
    std::vector<int64_t> startsUpTo(size_t(strips), 0), endsBefore(size_t(strips) + 1, 0);
    // coveredBefore[s]: the strips before s, each counted once per child covering it.
    std::vector<int64_t> coveredBefore(size_t(strips) + 1, 0);
    for (size_t c = 0; c < first.size(); ++c) {
        ++startsUpTo[size_t(first[c])];
        ++endsBefore[size_t(last[c]) + 1];
    }
    for (int i = 1; i < strips; ++i)
        startsUpTo[size_t(i)] += startsUpTo[size_t(i - 1)];
    for (int i = 1; i <= strips; ++i)
        endsBefore[size_t(i)] += endsBefore[size_t(i - 1)];
    // Children covering strip s: those started by s less those ended before it.
    for (int i = 0; i < strips; ++i)
        coveredBefore[size_t(i) + 1] = coveredBefore[size_t(i)] + startsUpTo[size_t(i)] - endsBefore[size_t(i)];
    auto cost = [&](int i, int j) {
        return (startsUpTo[size_t(j)] - endsBefore[size_t(i)]) * perChild +
               (coveredBefore[size_t(j) + 1] - coveredBefore[size_t(i)]) * perStrip;
    };
    // Bands of at most `limit` (a strip over it makes a band of its own).
    auto cut = [&](int64_t limit) {
        kvoBandCuts cuts;
        for (int i = 0; i < strips;) {
            int j = i;
            while (j + 1 < strips && cost(i, j + 1) <= limit)
                ++j;
            cuts.ends.push_back(j + 1);
            cuts.worst = std::max(cuts.worst, cost(i, j));
            i = j + 1;
        }
        return cuts;
    };
    int64_t lo = 0, hi = cost(0, strips - 1);
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (int(cut(mid).ends.size()) <= count)
            hi = mid;
        else
            lo = mid + 1;
    }
    kvoBandCuts cuts = cut(lo);
    cuts.total = cost(0, strips - 1);
    return cuts;
}

kvoBandCuts kvoCutIntoBands(CDC* dc, const std::vector<kvoGraphicObject*>& children, int margin, bool columns,
                            int start, int length, int count, int across)
{
    if (!dc || length < 1)
        return kvoBandCuts{};
    // The mapping is a scale and an offset on each axis.
    constexpr int kProbe = 1 << 16;
    POINT origin{0, 0}, unit{kProbe, kProbe};
    dc->LPtoDP(&origin, 1);
    dc->LPtoDP(&unit, 1);
    const double scale = double(columns ? unit.x - origin.x : unit.y - origin.y) / kProbe;
    const double offset = double(columns ? origin.x : origin.y) - start;
    const int strips = (length + kStrip - 1) / kStrip;
    auto strip = [&](double device) {
        return int(std::clamp(std::floor(device / kStrip), 0.0, double(strips - 1)));
    };
    std::vector<int> first, last;
    first.reserve(children.size());
    last.reserve(children.size());
    for (kvoGraphicObject* child : children) {
        int64_t l, t, r, b;
        if (!child || !child->GetCullReach(margin, &l, &t, &r, &b)) {
            first.push_back(0);
            last.push_back(strips - 1);
            continue;
        }
        const double a = double(columns ? l : t) * scale + offset, z = double(columns ? r : b) * scale + offset;
        first.push_back(strip(std::min(a, z)));
        last.push_back(strip(std::max(a, z)));
    }
    kvoBandCuts cuts = across > 0 ? kvoBalancedCuts(first, last, strips, count, kChildPixels, int64_t(kStrip) * across)
                                  : kvoBalancedCuts(first, last, strips, count);
    for (int& end : cuts.ends)
        end = std::min(end * kStrip, length);
    return cuts;
}
