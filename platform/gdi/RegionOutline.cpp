#include "platform/gdi/RegionOutline.h"

#include <QObject>
#include <QPaintDevice>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

struct Span {
    int from, to; // pixels from..to-1
};

// Rows of rectangles with the same top and bottom, as a region keeps them.
struct Band {
    int top, bottom;
    std::vector<Span> spans;
};

struct Edge {
    int x0, y0, x1, y1;
};

// A region's rectangles come in bands sorted top to bottom and left to
// right; false when they do not, and the caller takes the rectangles as they are.
bool Bands(const QRegion& region, std::vector<Band>& bands)
{
    for (const QRect& r : region) {
        const int top = r.top(), bottom = r.bottom() + 1;
        const Span s{r.left(), r.right() + 1};
        if (bands.empty() || bands.back().top != top) {
            if (!bands.empty() && top < bands.back().bottom)
                return false;
            bands.push_back(Band{top, bottom, {s}});
            continue;
        }
        Band& b = bands.back();
        if (b.bottom != bottom || s.from < b.spans.back().to)
            return false;
        // Neighbours that touch make one span: no edge between them.
        if (s.from == b.spans.back().to)
            b.spans.back().to = s.to;
        else
            b.spans.push_back(s);
    }
    return true;
}

// The horizontal edges at row y between the spans above and below it: a
// stretch only below is a top edge (running right), one only above a
// bottom edge (running left).
void RowEdges(const std::vector<Span>& above, const std::vector<Span>& below, int y, std::vector<Edge>& edges)
{
    size_t a = 0, b = 0;
    bool inA = false, inB = false;
    int x = 0;
    for (;;) {
        const int nextA = a < above.size() ? (inA ? above[a].to : above[a].from) : INT32_MAX;
        const int nextB = b < below.size() ? (inB ? below[b].to : below[b].from) : INT32_MAX;
        const int next = std::min(nextA, nextB);
        if (next == INT32_MAX)
            break;
        if (inA != inB && next > x)
            edges.push_back(inB ? Edge{x, y, next, y} : Edge{next, y, x, y});
        x = next;
        if (nextA == next) {
            if (inA)
                ++a;
            inA = !inA;
        }
        if (nextB == next) {
            if (inB)
                ++b;
            inB = !inB;
        }
    }
}

} // namespace

QPainterPath RegionOutline(const QRegion& region)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (region.isEmpty())
        return path;
    std::vector<Band> bands;
    if (!Bands(region, bands)) {
        for (const QRect& r : region)
            path.addRect(QRectF(r));
        return path;
    }

    // Left sides run up, right sides down, tops right, bottoms left: the set
    // always lies on the same hand.
    std::vector<Edge> edges;
    static const std::vector<Span> none;
    for (size_t i = 0; i < bands.size(); ++i) {
        const Band& band = bands[i];
        for (const Span& s : band.spans) {
            edges.push_back(Edge{s.from, band.bottom, s.from, band.top});
            edges.push_back(Edge{s.to, band.top, s.to, band.bottom});
        }
        const bool joined = i > 0 && bands[i - 1].bottom == band.top;
        if (i > 0 && !joined)
            RowEdges(bands[i - 1].spans, none, bands[i - 1].bottom, edges);
        RowEdges(joined ? bands[i - 1].spans : none, band.spans, band.top, edges);
    }
    RowEdges(bands.back().spans, none, bands.back().bottom, edges);

    // Each corner has as many edges leaving as arriving: following unused
    // edges from any of them comes back to it.
    auto key = [](int x, int y) { return (uint64_t(uint32_t(y)) << 32) | uint32_t(x); };
    std::vector<std::pair<uint64_t, uint32_t>> leaving(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        leaving[i] = {key(edges[i].x0, edges[i].y0), uint32_t(i)};
    std::sort(leaving.begin(), leaving.end());
    std::vector<bool> used(edges.size(), false);
    // The first unused edge leaving each corner, by its place in `leaving`.
    auto take = [&](int x, int y) -> int {
        const uint64_t k = key(x, y);
        auto it = std::lower_bound(leaving.begin(), leaving.end(), std::make_pair(k, uint32_t(0)));
        for (; it != leaving.end() && it->first == k; ++it)
            if (!used[it->second])
                return int(it->second);
        return -1;
    };

    std::vector<QPointF> loop;
    for (const auto& [k, first] : leaving) {
        if (used[first])
            continue;
        loop.clear();
        const int startX = edges[first].x0, startY = edges[first].y0;
        loop.emplace_back(startX, startY);
        for (int e = int(first); e >= 0;) {
            used[size_t(e)] = true;
            const Edge& edge = edges[size_t(e)];
            const QPointF end(edge.x1, edge.y1);
            // A corner between two edges in one line is no corner.
            if (loop.size() >= 2) {
                const QPointF& a = loop[loop.size() - 2];
                const QPointF& b = loop.back();
                if ((a.x() == b.x() && b.x() == end.x()) || (a.y() == b.y() && b.y() == end.y()))
                    loop.pop_back();
            }
            if (edge.x1 == startX && edge.y1 == startY)
                break;
            loop.push_back(end);
            e = take(edge.x1, edge.y1);
        }
        path.moveTo(loop.front());
        for (size_t i = 1; i < loop.size(); ++i)
            path.lineTo(loop[i]);
        path.closeSubpath();
    }
    return path;
}

bool TakesRegionOutlines(const QPaintDevice* device)
{
    const auto* object = dynamic_cast<const QObject*>(device);
    return object && object->property(kRegionOutlinesProperty).toBool();
}
