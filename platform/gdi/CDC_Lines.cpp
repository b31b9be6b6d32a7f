// Wide lines drawn again and again at one mapping: the pixels a run of
// segments sets, kept as spans by its points and pen.
#include "platform/gdi/CDC.h"

#include "platform/base/KeptByKey.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rows of set pixels of a stroke, in device pixels.
struct Span {
    int y, x, length;
};

struct KeptSpans {
    std::vector<Span> spans; // by row, then from the left
};

// The spans of strokes by their points and pen.
KeptByKey<KeptSpans>& Strokes()
{
    static auto* strokes = new KeptByKey<KeptSpans>(size_t(32) << 20);
    return *strokes;
}

// The largest picture a run is drawn on to be kept.
constexpr int64_t kMaxKeptArea = int64_t(1) << 22;

template <typename T>
void Append(std::string& key, const T& v)
{
    key.append(reinterpret_cast<const char*>(&v), sizeof(v));
}

// The pixels stroke sets with pen and the page painter's hints, drawn on a
// clear picture of box and read back; null where one is only partly covered.
std::shared_ptr<const KeptSpans> Rasterise(const QPen& pen, QPainter::RenderHints hints,
                                           const std::function<void(QPainter*)>& stroke, const QRect& box)
{
    QImage picture(box.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    {
        QPainter p(&picture);
        p.setRenderHints(hints);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The points stay where they are and the picture moves under them:
        // the strokes are made from the same numbers as on the page, and
        // a whole-pixel shift of coordinates that stay on one side of
        // zero is exact in floating point, so the painter sets the same
        // pixels here, moved by the shift.
        p.translate(-box.left(), -box.top());
        stroke(&p);
    }
    auto kept = std::make_shared<KeptSpans>();
    const int w = picture.width(), h = picture.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int from = x;
            for (; x < w && row[x]; ++x)
                if (qAlpha(row[x]) != 255)
                    return nullptr;
            kept->spans.push_back(Span{y + box.top(), from + box.left(), x - from});
        }
    }
    kept->spans.shrink_to_fit();
    return kept;
}

} // namespace

bool CDC::DrawKeptSegments(QPainter* p, const QPoint* points, int count)
{
    if (count < 2)
        return false;
    int l = points[0].x(), t = points[0].y(), r = l, b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min(l, points[i].x()), r = std::max(r, points[i].x());
        t = std::min(t, points[i].y()), b = std::max(b, points[i].y());
    }
    std::string key(1, 'S');
    key.append(reinterpret_cast<const char*>(points), size_t(count) * sizeof(QPoint));
    return DrawKeptStroke(p, QRectF(QPointF(l, t), QPointF(r, b)), std::move(key), [&](QPainter* picture) {
        for (int i = 0; i + 1 < count; ++i)
            picture->drawPolyline(points + i, 2);
    });
}

bool CDC::DrawKeptPath(QPainter* p, const QPainterPath& path)
{
    std::string key(1, 'P');
    key.reserve(1 + size_t(path.elementCount()) * (1 + 2 * sizeof(double)));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        key.push_back(char(e.type));
        Append(key, e.x);
        Append(key, e.y);
    }
    Append(key, int(path.fillRule()));
    return DrawKeptStroke(p, path.controlPointRect(), std::move(key),
                          [&](QPainter* picture) { picture->drawPath(path); });
}

bool CDC::DrawKeptStroke(QPainter* p, const QRectF& extent, std::string key,
                         const std::function<void(QPainter*)>& stroke)
{
    QImage* target = m_kind == Kind::Window ? nullptr : RasterTarget();
    if (!KeepsPixels() || !target || !target->isDetached() || m_state.rop2 != R2_COPYPEN)
        return false;
    if (target->format() != QImage::Format_RGB32 && target->format() != QImage::Format_ARGB32 &&
        target->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Wide solid pens, whose strokes the painter fills as outlines; a
    // one-pixel line is stepped on from where a clip cuts it.
    const QPen& pen = p->pen();
    if (pen.style() != Qt::SolidLine || pen.widthF() <= 1 || pen.brush().style() != Qt::SolidPattern ||
        pen.color().alpha() != 255 || p->brush().style() != Qt::NoBrush ||
        p->compositionMode() != QPainter::CompositionMode_SourceOver || p->opacity() != 1.0 ||
        p->testRenderHint(QPainter::Antialiasing) || !p->transform().isIdentity() || !extent.isValid() ||
        !(std::abs(extent.left()) < 1e9 && std::abs(extent.right()) < 1e9 && std::abs(extent.top()) < 1e9 &&
          std::abs(extent.bottom()) < 1e9))
        return false;

    // Past the widest a stroke reaches (square caps, mitred corners, the
    // curves of round ones), with room for the rasteriser's rounding.
    const int64_t m = int64_t(std::ceil(pen.widthF() * std::max(1.0, pen.miterLimit()))) + 4;
    const int64_t l = int64_t(std::floor(extent.left())) - m, t = int64_t(std::floor(extent.top())) - m;
    const int64_t r = int64_t(std::ceil(extent.right())) + m, b = int64_t(std::ceil(extent.bottom())) + m;
    const QRect surface = target->rect() & SurfaceRect();
    const QRect visible = m_state.clip ? m_state.clip->boundingRect() & surface : surface;
    if (visible.isEmpty() || r < visible.left() || l > visible.right() || b < visible.top() || t > visible.bottom())
        return true; // no stroke reaches a pixel that can be seen
    // The painter cuts an outline at the clip's left and right with
    // rounding of its own: only strokes well within them are kept, or
    // reaching past the target's own left edge, which the picture then
    // shares. Rows are cut alike anywhere. The picture's shift is exact for
    // coordinates of one sign; past the target's top it is not shifted
    // either way. Far beyond what can be seen, lines are cut before they
    // are drawn.
    constexpr int64_t kNear = int64_t(1) << 15;
    const bool atLeft = l <= 1 && visible.left() == 0;
    if ((l <= visible.left() + 1 && !atLeft) || r >= visible.right() - 1 || l < visible.left() - kNear ||
        t < visible.top() - kNear || b > visible.bottom() + kNear)
        return false;
    const QRect box{QPoint(atLeft ? 0 : int(l), int(std::max<int64_t>(t, 0))), QPoint(int(r), int(b))};
    if (int64_t(box.width()) * box.height() > kMaxKeptArea)
        return false;

    Append(key, pen.widthF());
    Append(key, int(pen.capStyle()));
    Append(key, int(pen.joinStyle()));
    Append(key, pen.miterLimit());
    const size_t hash = std::hash<std::string>()(key);
    std::shared_ptr<const KeptSpans> kept = Strokes().Find(key, hash);
    if (!kept) {
        // Seen for the first time (a new zoom, a moved object): stroked
        // straight onto the target, which costs less than making spans
        // that may never be asked for again.
        if (!Strokes().SeenBefore(hash))
            return false;
        kept = Rasterise(pen, p->renderHints(), stroke, box);
        if (!kept)
            return false;
        Strokes().Keep(std::move(key), hash, kept, kept->spans.size() * sizeof(Span));
    }
    // An opaque colour replaces the pixel in each of the three formats.
    const QRgb colour = qPremultiply(pen.color().rgba());
    uchar* const bits = target->bits();
    const qsizetype line = target->bytesPerLine();
    const auto fill = [&](const QRect& c) {
        const QRect area = c & box & surface;
        if (area.isEmpty())
            return;
        auto it = std::lower_bound(kept->spans.begin(), kept->spans.end(), area.top(),
                                   [](const Span& s, int y) { return s.y < y; });
        for (; it != kept->spans.end() && it->y <= area.bottom(); ++it) {
            const int from = std::max(it->x, area.left());
            const int to = std::min(it->x + it->length, area.right() + 1);
            if (from < to) {
                QRgb* out = reinterpret_cast<QRgb*>(bits + it->y * line);
                std::fill(out + from, out + to, colour);
            }
        }
    };
    if (m_state.clip) {
        for (const QRect& c : *m_state.clip)
            fill(c);
    } else {
        fill(surface);
    }
    return true;
}
