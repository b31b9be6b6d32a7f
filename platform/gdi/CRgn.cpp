#include "platform/gdi/CRgn.h"

#include "platform/gdi/CDC.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <mutex>
#include <unordered_map>

int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {

QRect RectOf(int l, int t, int r, int b)
{
    // Reversed corners describe the same rectangle.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// The most recently used polygon regions, by their points and fill rule.
class RegionMemo {
public:
    bool Find(size_t hash, const QPolygon& points, Qt::FillRule rule, QRegion* out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto [from, to] = m_index.equal_range(hash);
        for (auto it = from; it != to; ++it) {
            const auto entry = it->second;
            if (entry->rule != rule || entry->points != points)
                continue;
            m_entries.splice(m_entries.begin(), m_entries, entry);
            *out = entry->region;
            return true;
        }
        return false;
    }

    void Keep(size_t hash, const QPolygon& points, Qt::FillRule rule, const QRegion& region)
    {
        const size_t cost = 128 + sizeof(QPoint) * size_t(points.size()) + sizeof(QRect) * size_t(region.rectCount());
        if (cost > kBudget / 2)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_front(Entry{hash, points, rule, region, cost});
        m_index.emplace(hash, m_entries.begin());
        m_total += cost;
        while (m_total > kBudget) {
            const auto last = std::prev(m_entries.end());
            auto [from, to] = m_index.equal_range(last->hash);
            for (auto it = from; it != to; ++it) {
                if (it->second == last) {
                    m_index.erase(it);
                    break;
                }
            }
            m_total -= last->cost;
            m_entries.erase(last);
        }
    }

    static constexpr size_t kShards = 8;

private:
    // Enough for the outlines and device outlines of a crowded page; each
    // shard takes twice its part, as outlines do not fall evenly on them.
    static constexpr size_t kBudget = 2 * (size_t(24) << 20) / kShards;

    struct Entry {
        size_t hash;
        QPolygon points;
        Qt::FillRule rule;
        QRegion region;
        size_t cost;
    };
    std::mutex m_mutex;
    std::list<Entry> m_entries; // newest first
    std::unordered_multimap<size_t, std::list<Entry>::iterator> m_index;
    size_t m_total = 0;
};

// Qt scan-converts at most 100,000 rows: past that it gives an empty region
// (and loses its edge table). No device is that tall, so a polygon spanning
// more rows is cut to the rows a device can have first; within them the
// region is the same.
constexpr int kFirstRow = -16384;
constexpr int kLastRow = 81919;

// Qt's scan conversion grows far faster than the rows it covers (4,000 rows
// of a slanted edge take 10 ms, 8,000 a second, 32,000 half a minute): a
// taller polygon is cut to the rows a device can have and made a band of
// rows at a time. Along a cut, an edge may move by a pixel.
constexpr int kBandRows = 4096;

// Columns as rows: spans billions of units across cost Qt as much as rows.
constexpr int kFirstColumn = kFirstRow;
constexpr int kLastColumn = kLastRow;

QRegion ScanRegion(const QPolygon& polygon, Qt::FillRule rule)
{
    const QRect bounds = polygon.boundingRect();
    const bool wide = bounds.left() < kFirstColumn || bounds.right() > kLastColumn;
    if (int64_t(bounds.bottom()) - bounds.top() < kBandRows && !wide)
        return QRegion(polygon, rule);
    QPainterPath shape;
    shape.addPolygon(QPolygonF(polygon));
    shape.setFillRule(rule);
    const int first = std::max(bounds.top(), kFirstRow);
    const int last = int(std::min<int64_t>(int64_t(bounds.bottom()) + 1, kLastRow));
    const int left = std::max(bounds.left(), kFirstColumn);
    const int right = int(std::min<int64_t>(int64_t(bounds.right()) + 1, kLastColumn));
    QRegion region;
    if (left >= right)
        return region;
    for (int top = first; top < last; top += kBandRows) {
        QPainterPath rows;
        rows.addRect(QRectF(QPointF(left, top), QPointF(right, std::min(top + kBandRows, last))));
        region += QRegion(shape.intersected(rows).toFillPolygon().toPolygon(), rule);
    }
    return region;
}

size_t HashPoints(const QPolygon& points, Qt::FillRule rule)
{
    uint64_t h = 1469598103934665603ull ^ uint64_t(rule);
    for (const QPoint& p : points) {
        h = (h ^ uint32_t(p.x())) * 1099511628211ull;
        h = (h ^ uint32_t(p.y())) * 1099511628211ull;
    }
    return size_t(h);
}

} // namespace

QRegion PolygonRegion(const QPolygon& polygon, Qt::FillRule rule)
{
    // In shards of their own lock: pages are drawn on several threads at once.
    static RegionMemo memos[RegionMemo::kShards];
    const size_t hash = HashPoints(polygon, rule);
    RegionMemo& memo = memos[(hash >> 7) % RegionMemo::kShards];
    QRegion region;
    if (memo.Find(hash, polygon, rule, &region))
        return region;
    region = ScanRegion(polygon, rule);
    memo.Keep(hash, polygon, rule, region);
    return region;
}

QRegion* CRgn::Mutable()
{
    return m_data ? &static_cast<RegionData*>(m_data.get())->region : nullptr;
}

QRegion CRgn::Region() const
{
    return m_data ? static_cast<const RegionData*>(m_data.get())->region : QRegion();
}

BOOL CRgn::CreateFromQRegion(const QRegion& region)
{
    auto d = std::make_shared<RegionData>();
    d->region = region;
    Adopt(d);
    return TRUE;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    QRect r = RectOf(left, top, right, bottom);
    return CreateFromQRegion(r.isEmpty() ? QRegion() : QRegion(r));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    QRect r = RectOf(left, top, right, bottom);
    if (r.isEmpty())
        return CreateFromQRegion(QRegion());
    // Qt makes an ellipse region from the same outline; one larger than a
    // device goes through the cut to a device's rows and columns.
    if (r.top() >= kFirstRow && r.bottom() < kLastRow && r.height() < kBandRows && r.left() >= kFirstColumn &&
        r.right() < kLastColumn)
        return CreateFromQRegion(QRegion(r, QRegion::Ellipse));
    QPainterPath path;
    path.addEllipse(QRectF(QPointF(r.left(), r.top()), QPointF(double(r.right()) + 1, double(r.bottom()) + 1)));
    const QList<QPolygonF> outline = path.toSubpathPolygons();
    return CreateFromQRegion(outline.isEmpty() ? QRegion() : ScanRegion(outline.first().toPolygon(), Qt::OddEvenFill));
}

BOOL CRgn::CreateEllipticRgnIndirect(const RECT* rect)
{
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    QRect r = RectOf(left, top, right, bottom);
    if (r.isEmpty())
        return CreateFromQRegion(QRegion());
    QPainterPath path;
    // In doubles: a damaged object's box may span more than an int.
    const double w = double(r.right()) - r.left() + 1, h = double(r.bottom()) - r.top() + 1;
    const double rx = std::min(std::abs(double(ellipseWidth)), w) / 2.0;
    const double ry = std::min(std::abs(double(ellipseHeight)), h) / 2.0;
    path.addRoundedRect(QRectF(r.left(), r.top(), w, h), rx, ry);
    return CreateFromQRegion(ScanRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int mode)
{
    if (!points || count < 3 || (mode != ALTERNATE && mode != WINDING))
        return FALSE;
    QPolygon poly(count);
    for (int i = 0; i < count; ++i)
        poly.setPoint(i, points[i].x, points[i].y);
    return CreateFromQRegion(PolygonRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

BOOL CRgn::CreateFromPath(CDC* dc)
{
    QRegion r;
    if (!dc || !dc->PathToRegion(&r))
        return FALSE;
    return CreateFromQRegion(r);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    QRect r = RectOf(left, top, right, bottom);
    if (!m_data)
        CreateFromQRegion(QRegion());
    *Mutable() = r.isEmpty() ? QRegion() : QRegion(r);
}

void CRgn::SetRectRgn(const RECT* rect)
{
    if (rect)
        SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    if (!m_data || !a || !a->m_data)
        return ERROR;
    QRegion ra = a->Region();
    QRegion result;
    if (mode == RGN_COPY) {
        result = ra;
    } else {
        if (!b || !b->m_data)
            return ERROR;
        QRegion rb = b->Region();
        switch (mode) {
        case RGN_AND: result = ra.intersected(rb); break;
        case RGN_OR: result = ra.united(rb); break;
        case RGN_XOR: result = ra.xored(rb); break;
        case RGN_DIFF: result = ra.subtracted(rb); break;
        default: return ERROR;
        }
    }
    *Mutable() = result;
    return RegionKind(result);
}

int CRgn::CopyRgn(const CRgn* src)
{
    return CombineRgn(src, nullptr, RGN_COPY);
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    if (!m_data || !other || !other->m_data)
        return FALSE;
    return Region() == other->Region();
}

int CRgn::OffsetRgn(int dx, int dy)
{
    QRegion* r = Mutable();
    if (!r)
        return ERROR;
    r->translate(dx, dy);
    return RegionKind(*r);
}

int CRgn::GetRgnBox(RECT* rect) const
{
    if (!m_data || !rect)
        return ERROR;
    QRegion r = Region();
    if (r.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QRect b = r.boundingRect();
    *rect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionKind(r);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return m_data && Region().contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(const RECT* rect) const
{
    if (!m_data || !rect)
        return FALSE;
    QRect r = RectOf(rect->left, rect->top, rect->right, rect->bottom);
    return !r.isEmpty() && Region().intersects(r);
}
