// Lines, shapes, rectangle fills and pixels.
#include "platform/gdi/CDC.h"
#include "platform/gdi/CDC_Bounds.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// What two rectangles share, and the box of both, here for the strips of a
// gradient: QRect's own are calls into the library, many per pixel set.
// Both take rectangles that are empty or not, never turned.
QRect Meet(const QRect& a, const QRect& b)
{
    const int l = std::max(a.left(), b.left()), t = std::max(a.top(), b.top());
    const int r = std::min(a.right(), b.right()), u = std::min(a.bottom(), b.bottom());
    return l <= r && t <= u ? QRect(QPoint(l, t), QPoint(r, u)) : QRect();
}

QRect Join(const QRect& a, const QRect& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                 QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

bool Covers(const QRect& a, const QRect& b)
{
    return !b.isEmpty() && a.left() <= b.left() && a.right() >= b.right() && a.top() <= b.top() &&
           a.bottom() >= b.bottom();
}

// Cosmetic dash patterns in pixels, as the platform draws thin styled pens.
const QList<qreal> kCosmeticDash{18, 6};
const QList<qreal> kCosmeticDot{3, 3};
const QList<qreal> kCosmeticDashDot{9, 6, 3, 6};
const QList<qreal> kCosmeticDashDotDot{9, 3, 3, 3, 3, 3};

QImage HatchTile(int hatch, QRgb fg, QRgb bg, bool opaque)
{
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool h = y == 0, v = x == 0, f = ((x - y) & 7) == 0, b = ((x + y) & 7) == 7;
            bool on = false;
            switch (hatch) {
            case HS_HORIZONTAL: on = h; break;
            case HS_VERTICAL: on = v; break;
            case HS_FDIAGONAL: on = f; break;
            case HS_BDIAGONAL: on = b; break;
            case HS_CROSS: on = h || v; break;
            case HS_DIAGCROSS: on = f || b; break;
            default: break;
            }
            tile.setPixel(x, y, on ? fg : (opaque ? bg : 0u));
        }
    }
    return tile;
}

// Pixels a stroke may set beyond its reach estimate: rounding of the
// rasterizer and the flattening of round caps and joins.
constexpr int kStrokeSlack = 3;

// Lines reach the rasteriser only within this far of what can be seen: no
// page at any zoom comes near it, and Qt's fixed-point line drawing goes
// wrong (even writes outside the image) with coordinates far beyond it.
constexpr int kFarOut = 1 << 16;

// The part of the segment a-b inside the box (Liang-Barsky); false when none.
bool CutSegment(QPointF& a, QPointF& b, const QRectF& box)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - box.left(), box.right() - a.x(), a.y() - box.top(), box.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF from = a;
    a = QPointF(from.x() + t0 * dx, from.y() + t0 * dy);
    b = QPointF(from.x() + t1 * dx, from.y() + t1 * dy);
    return true;
}

// A line's runs inside the box, each an open polyline in the line's order.
template <typename Point>
std::vector<QPolygonF> CutToBox(const Point* pts, int count, bool closed, const QRectF& box)
{
    std::vector<QPolygonF> runs;
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        QPointF a = pts[i], b = pts[(i + 1) % count];
        if (!CutSegment(a, b, box))
            continue;
        if (runs.empty() || runs.back().constLast() != a)
            runs.push_back(QPolygonF({a}));
        runs.back() << b;
    }
    return runs;
}

QRectF PointsExtent(const QPoint* pts, int count)
{
    int x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, pts[i].x()), x1 = std::max(x1, pts[i].x());
        y0 = std::min(y0, pts[i].y()), y1 = std::max(y1, pts[i].y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QRect PointsBox(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

bool CDC::StrokeReachBox(const QPen& pen, bool joins, QRect* box) const
{
    // Printers, PDF and previews keep every call: what a recording device
    // does with a stroke outside the page is not ours to decide.
    if (m_printing || !RasterTarget() || pen.style() == Qt::NoPen)
        return false;
    const QRect surface = SurfaceRect();
    const QRect visible = m_state.clip ? m_state.clip->boundingRect() & surface : surface;
    if (visible.isEmpty()) {
        *box = QRect();
        return true;
    }
    // A cosmetic pen sets the pixels along its line; a wide one reaches half
    // its width, half the diagonal with square caps, and a miter tip up to
    // the miter limit in widths from its corner.
    const double w = pen.widthF();
    double reach = 1;
    if (w > 1) {
        reach = pen.capStyle() == Qt::SquareCap ? w * M_SQRT1_2 : w / 2;
        if (joins && (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin))
            reach = std::max(reach, pen.miterLimit() * w);
    }
    const int r = int(std::ceil(reach)) + kStrokeSlack;
    *box = visible.adjusted(-r, -r, r, r);
    return true;
}

int CDC::PenOutputWidth() const
{
    const PenData* pd = CurPen();
    if (!pd || pd->width == 0)
        return 1;
    return std::max(1, int(std::lround(pd->width * OutputScaleX())));
}

bool CDC::PenInsideFrame() const
{
    const PenData* pd = CurPen();
    return pd && (pd->style & PS_STYLE_MASK) == PS_INSIDEFRAME;
}

QPen CDC::MakeQPen() const
{
    const PenData* pd = CurPen();
    if (!pd || pd->IsNull())
        return QPen(Qt::NoPen);
    int w = PenOutputWidth();
    int kind = int(pd->style & PS_STYLE_MASK);
    QPen pen{QColor::fromRgb(ToQRgb(pd->color))};
    bool cosmetic = w <= 1;
    pen.setWidth(cosmetic ? 0 : w);
    if (cosmetic) {
        // A line leaves out its last pixel, so joined segments never touch a
        // pixel twice and XOR feedback erases cleanly.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else if (pd->IsGeometric()) {
        switch (pd->style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (pd->style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    if (kind >= PS_DASH && kind <= PS_DASHDOTDOT) {
        if (cosmetic) {
            static const QList<qreal>* patterns[] = {&kCosmeticDash, &kCosmeticDot, &kCosmeticDashDot,
                                                     &kCosmeticDashDotDot};
            pen.setDashPattern(*patterns[kind - PS_DASH]);
        } else if (pd->IsGeometric()) {
            // Dashes three widths long, dots and gaps one width.
            static const QList<qreal> geo[] = {{3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
            pen.setDashPattern(geo[kind - PS_DASH]);
        }
        // A wide pen of the simple kind is drawn solid.
    } else if (kind == PS_USERSTYLE && !pd->dashes.empty()) {
        QList<qreal> pattern;
        for (DWORD d : pd->dashes) {
            double len = cosmetic ? double(d) : d * OutputScaleX() / w;
            pattern << std::max(len, 0.01);
        }
        if (pattern.size() % 2)
            pattern << pattern; // an odd list repeats with dashes and gaps swapped
        pen.setDashPattern(pattern);
    }
    return pen;
}

QBrush CDC::MakeQBrush(const BrushData* bd) const
{
    if (!bd || bd->lb.lbStyle == BS_NULL)
        return QBrush(Qt::NoBrush);
    switch (bd->lb.lbStyle) {
    case BS_SOLID:
        return QBrush(QColor::fromRgb(ToQRgb(bd->lb.lbColor)));
    case BS_HATCHED:
        return QBrush(HatchTile(int(bd->lb.lbHatch), ToQRgb(bd->lb.lbColor), ToQRgb(m_state.bkColor),
                                m_state.bkMode == OPAQUE));
    case BS_PATTERN:
    case BS_DIBPATTERN: {
        if (bd->pattern.isNull())
            return QBrush(Qt::NoBrush);
        if (!bd->monoPattern)
            return QBrush(bd->pattern);
        // Monochrome patterns take the DC's colours: 0 bits text, 1 bits background.
        QImage tile = bd->pattern.convertToFormat(QImage::Format_RGB32);
        QRgb fg = ToQRgb(m_state.textColor), bg = ToQRgb(m_state.bkColor);
        for (int y = 0; y < tile.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
            for (int x = 0; x < tile.width(); ++x)
                row[x] = qGray(row[x]) >= 128 ? bg : fg;
        }
        return QBrush(tile);
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

QPainter* CDC::Setup(bool withPen, bool withBrush, bool useRop, bool unclipped)
{
    QPainter* p = Painter();
    if (!p)
        return nullptr;
    if (unclipped) {
        // Only pixel targets are drawn unclipped: never NoClip to the raster
        // painter after a clip (see ApplyClip).
        p->setClipRect(WritableRect());
        m_clipApplied = false;
    } else {
        ApplyClip(p);
    }
    if (useRop)
        ApplyRop(p);
    else
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setPen(withPen ? MakeQPen() : QPen(Qt::NoPen));
    p->setBrush(withBrush ? MakeQBrush(CurBrush()) : QBrush(Qt::NoBrush));
    p->setBrushOrigin(QPoint(m_state.brushOrg.x, m_state.brushOrg.y));
    return p;
}

// --- lines ---

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old = m_state.curPos;
    m_state.curPos = CPoint(x, y);
    if (InPath())
        PathMoveTo(ToOutput(m_state.curPos));
    return old;
}

void CDC::StrokePolyline(const QPolygon& pts, bool closed, bool)
{
    if (m_state.rop2 == R2_NOP || pts.size() < 2)
        return;
    QPainter* p = Setup(true, false);
    if (!p || p->pen().style() == Qt::NoPen)
        return;
    StrokeWithGaps(p, pts.constData(), int(pts.size()), closed);
    Touched();
}

void CDC::StrokeWithGaps(QPainter* p, const QPoint* pts, int count, bool closed)
{
    const auto stroke = [&](const auto* points, int n, bool shut) {
        if (p->pen().style() != Qt::SolidLine && m_state.bkMode == OPAQUE) {
            // The gaps of a styled line show the background colour.
            QPen gap = p->pen();
            gap.setStyle(Qt::SolidLine);
            gap.setColor(QColor::fromRgb(ToQRgb(m_state.bkColor)));
            const QPen fg = p->pen();
            p->setPen(gap);
            shut ? p->drawPolygon(points, n) : p->drawPolyline(points, n);
            p->setPen(fg);
        }
        if (shut)
            p->drawPolygon(points, n);
        else
            p->drawPolyline(points, n);
    };
    // Every line and outline of every record passes here: one reaching far
    // past the visible pixels is cut to a box around them first, which
    // leaves what can be seen as it was.
    QRect reach;
    if (count >= 2 && StrokeReachBox(p->pen(), true, &reach) && reach.isEmpty())
        return;
    QRectF box;
    const gdi::OutputBounds bounds = gdi::OutputBounds::Of(RasterTarget(), SurfaceRect(), m_state.clip);
    if (count >= 2 && gdi::FarOutBox(bounds, PointsExtent(pts, count), p->pen(), &box)) {
        for (const QPolygonF& run : CutToBox(pts, count, closed, box))
            stroke(run.constData(), int(run.size()), false);
        return;
    }
    stroke(pts, count, closed);
}

namespace gdi {

bool FarOutBox(const OutputBounds& bounds, const QRectF& extent, const QPen& pen, QRectF* box)
{
    if (!bounds.raster)
        return false;
    // Past the pen's widest reach (a miter tip) beyond the far-out margin.
    double reach = 0;
    if (pen.style() != Qt::NoPen)
        reach = std::max(1.0, pen.widthF()) * std::max(1.0, pen.miterLimit()) + kStrokeSlack;
    const double m = kFarOut + reach;
    *box = QRectF(bounds.visible).adjusted(-m, -m, m, m);
    // Compared edge by edge: QRectF::contains finds nothing inside a rect of
    // no width or height, which sent every level or upright line the long way.
    return extent.left() < box->left() || extent.right() > box->right() || extent.top() < box->top() ||
           extent.bottom() > box->bottom();
}

void DrawBoundedPath(QPainter* p, const QPainterPath& path, const OutputBounds& bounds)
{
    QRectF box;
    if (!FarOutBox(bounds, path.controlPointRect(), p->pen(), &box)) {
        p->drawPath(path);
        return;
    }
    // The fill is the part of the area inside the box; the outline the runs
    // of each flattened figure inside it.
    const QPen pen = p->pen();
    const QBrush brush = p->brush();
    if (brush.style() != Qt::NoBrush) {
        QPainterPath square;
        square.addRect(box);
        p->setPen(Qt::NoPen);
        p->drawPath(path.intersected(square));
        p->setPen(pen);
    }
    if (pen.style() == Qt::NoPen)
        return;
    p->setBrush(Qt::NoBrush);
    for (const QPolygonF& figure : path.toSubpathPolygons())
        for (const QPolygonF& run : CutToBox(figure.constData(), int(figure.size()), false, box))
            p->drawPolyline(run);
    p->setBrush(brush);
}

} // namespace gdi

BOOL CDC::LineTo(int x, int y)
{
    QPoint from = ToOutput(m_state.curPos);
    m_state.curPos = CPoint(x, y);
    QPoint to = ToOutput(m_state.curPos);
    if (InPath()) {
        PathLineTo(from, to);
        return TRUE;
    }
    StrokePolyline(QPolygon({from, to}), false, true);
    return TRUE;
}

void CDC::LineRun(const POINT* points, int count, bool close)
{
    if (!points || count < 1)
        return;
    QPainter* p = nullptr;
    // Paths and windows (which let go of the painter after each line) take
    // the plain way; so does a line that would draw nothing.
    if (!InPath() && m_kind != Kind::Window && m_state.rop2 != R2_NOP && count >= 2)
        p = Setup(true, false);
    if (!p || p->pen().style() == Qt::NoPen) {
        MoveTo(points[0]);
        for (int i = 1; i < count; ++i)
            LineTo(points[i]);
        if (close)
            LineTo(points[0]);
        return;
    }
    std::vector<QPoint> device(size_t(count) + (close ? 1 : 0));
    for (int i = 0; i < count; ++i)
        device[size_t(i)] = ToOutput(points[i]);
    if (close)
        device.back() = device.front();
    const int n = int(device.size());
    if (!DrawKeptSegments(p, device.data(), n)) {
        // Each segment is a stroke of its own: one whose reach misses every
        // visible pixel would only be clipped away, so it is not drawn at all.
        QRect reach;
        const bool culling = StrokeReachBox(p->pen(), false, &reach);
        for (int i = 0; i + 1 < n; ++i)
            if (!culling || PointsBox(device[size_t(i)], device[size_t(i) + 1]).intersects(reach))
                StrokeWithGaps(p, &device[size_t(i)], 2, false);
    }
    m_state.curPos = close ? CPoint(points[0]) : CPoint(points[count - 1]);
    Touched();
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    QPolygon poly(count);
    for (int i = 0; i < count; ++i)
        poly[i] = ToOutput(points[i]);
    OutputLineRun(poly, true);
    return TRUE;
}

BOOL CDC::PolylineTo(const POINT* points, int count)
{
    if (!points || count < 1)
        return FALSE;
    QPolygon poly(count + 1);
    poly[0] = ToOutput(m_state.curPos);
    for (int i = 0; i < count; ++i)
        poly[i + 1] = ToOutput(points[i]);
    m_state.curPos = points[count - 1];
    OutputLineRun(poly, false);
    return TRUE;
}

// A run of lines in output units: added to the open path, or stroked.
void CDC::OutputLineRun(const QPolygon& poly, bool startsFigure)
{
    if (InPath()) {
        if (startsFigure)
            PathMoveTo(poly[0]);
        for (qsizetype i = 1; i < poly.size(); ++i)
            PathLineTo(poly[i - 1], poly[i]);
        return;
    }
    StrokePolyline(poly, false, true);
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    QPolygon poly(count);
    for (int i = 0; i < count; ++i)
        poly[i] = ToOutput(points[i]);
    if (InPath()) {
        QPainterPath fig;
        fig.addPolygon(poly);
        fig.closeSubpath();
        PathAddClosed(fig);
        return TRUE;
    }
    if (m_state.rop2 == R2_NOP)
        return TRUE;
    QPainter* p = Setup(true, true);
    if (!p)
        return FALSE;
    const Qt::FillRule rule = m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    const gdi::OutputBounds bounds = gdi::OutputBounds::Of(RasterTarget(), SurfaceRect(), m_state.clip);
    if (QRectF box; gdi::FarOutBox(bounds, PointsExtent(poly.constData(), int(poly.size())), p->pen(), &box)) {
        QPainterPath shape;
        shape.setFillRule(rule);
        shape.addPolygon(poly);
        shape.closeSubpath();
        gdi::DrawBoundedPath(p, shape, bounds);
    } else {
        p->drawPolygon(poly, rule);
    }
    Touched();
    return TRUE;
}

BOOL CDC::PolyPolygon(const POINT* points, const int* counts, int polygons)
{
    if (!points || !counts || polygons < 1)
        return FALSE;
    QPainterPath path;
    path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    for (int k = 0, at = 0; k < polygons; ++k) {
        if (counts[k] < 2)
            return FALSE;
        QPolygon poly(counts[k]);
        for (int i = 0; i < counts[k]; ++i)
            poly[i] = ToOutput(points[at + i]);
        at += counts[k];
        path.addPolygon(poly);
        path.closeSubpath();
    }
    if (InPath()) {
        PathAddClosed(path);
        return TRUE;
    }
    QPainter* p = Setup(true, true);
    if (!p)
        return FALSE;
    gdi::DrawBoundedPath(p, path, gdi::OutputBounds::Of(RasterTarget(), SurfaceRect(), m_state.clip));
    Touched();
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* points, int count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    m_state.curPos = points[0];
    return PolyBezierTo(points + 1, count - 1);
}

BOOL CDC::PolyBezierTo(const POINT* points, int count)
{
    if (!points || count < 3 || count % 3 != 0)
        return FALSE;
    QPoint start = ToOutput(m_state.curPos);
    QPainterPath path(start);
    for (int i = 0; i + 2 < count; i += 3)
        path.cubicTo(ToOutput(points[i]), ToOutput(points[i + 1]), ToOutput(points[i + 2]));
    m_state.curPos = points[count - 1];
    if (InPath()) {
        if (!m_figureOpen)
            m_path.moveTo(start);
        for (int i = 0; i + 2 < count; i += 3)
            m_path.cubicTo(ToOutput(points[i]), ToOutput(points[i + 1]), ToOutput(points[i + 2]));
        m_figureOpen = true;
        return TRUE;
    }
    if (m_state.rop2 == R2_NOP)
        return TRUE;
    QPainter* p = Setup(true, false);
    if (!p)
        return FALSE;
    if (!DrawKeptPath(p, path))
        gdi::DrawBoundedPath(p, path, gdi::OutputBounds::Of(RasterTarget(), SurfaceRect(), m_state.clip));
    Touched();
    return TRUE;
}

// --- closed shapes ---

namespace {

// The outline a pen of width w follows for a shape in the box d (right and
// bottom exclusive): thin pens run on the outermost pixels, wide ones are
// centred on the box edge, inside-frame ones stay within the box.
QRectF ShapeBox(const QRect& d, int w, bool insideFrame)
{
    if (w <= 1)
        return QRectF(d.x(), d.y(), d.width() - 1, d.height() - 1);
    if (insideFrame)
        return QRectF(d).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    return QRectF(d);
}

} // namespace

BOOL CDC::Rectangle(int l, int t, int r, int b)
{
    return BoxShape(BoxKind::Rectangle, OutputRect(l, t, r, b), 0, 0);
}

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    return BoxShape(BoxKind::Ellipse, OutputRect(l, t, r, b), 0, 0);
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight)
{
    const double rx = std::abs(ellipseWidth) * OutputScaleX() / 2.0;
    const double ry = std::abs(ellipseHeight) * OutputScaleY() / 2.0;
    return BoxShape(BoxKind::RoundRect, OutputRect(l, t, r, b), rx, ry);
}

// A shape filling the output box d: added to the open path, or drawn with the
// pen and brush (an inside-frame pen keeps within the box).
BOOL CDC::BoxShape(BoxKind kind, const QRect& d, double rx, double ry)
{
    if (InPath()) {
        QPainterPath fig;
        switch (kind) {
        case BoxKind::Rectangle: fig.addRect(d); break;
        case BoxKind::Ellipse: fig.addEllipse(QRectF(d)); break;
        case BoxKind::RoundRect: fig.addRoundedRect(QRectF(d), rx, ry); break;
        }
        PathAddClosed(fig);
        return TRUE;
    }
    if (d.width() < 1 || d.height() < 1 || m_state.rop2 == R2_NOP)
        return TRUE;
    QPainter* p = Setup(true, true);
    if (!p)
        return FALSE;
    const int w = p->pen().style() == Qt::NoPen ? 1 : PenOutputWidth();
    const QRectF box = ShapeBox(d, w, PenInsideFrame());
    switch (kind) {
    case BoxKind::Rectangle:
        if (w > 1) {
            QPen pen = p->pen();
            pen.setJoinStyle(Qt::MiterJoin);
            p->setPen(pen);
        }
        p->drawRect(box);
        break;
    case BoxKind::Ellipse: p->drawEllipse(box); break;
    case BoxKind::RoundRect: p->drawRoundedRect(box, rx, ry); break;
    }
    Touched();
    return TRUE;
}

BOOL CDC::RoundRect(const RECT* rect, POINT ellipse)
{
    return rect ? RoundRect(rect->left, rect->top, rect->right, rect->bottom, ellipse.x, ellipse.y) : FALSE;
}

// kind 0 arc, 1 chord, 2 pie, 3 arc joined to the current position.
BOOL CDC::ArcShape(int kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    QRect d = OutputRect(l, t, r, b);
    if (d.width() < 1 || d.height() < 1)
        return TRUE;
    bool thin = PenOutputWidth() <= 1 || CurPen()->IsNull();
    QRectF box = ShapeBox(d, thin ? 1 : PenOutputWidth(), PenInsideFrame() && kind != 0 && kind != 3);
    QPointF c = box.center();
    double rx = std::max(box.width() / 2.0, 0.5), ry = std::max(box.height() / 2.0, 0.5);
    // Start and end are radials through the two points; Qt wants the
    // parameter angle of the ellipse, counter-clockwise on screen.
    auto angleOf = [&](int x, int y) {
        QPoint q = ToOutput(POINT{x, y});
        return std::atan2(-(q.y() - c.y()) / ry, (q.x() - c.x()) / rx) * 180.0 / M_PI;
    };
    double a0 = angleOf(x1, y1), a1 = angleOf(x2, y2);
    double span = a1 - a0;
    if (m_state.arcDirection == AD_COUNTERCLOCKWISE) {
        while (span <= 0)
            span += 360;
    } else {
        while (span >= 0)
            span -= 360;
    }
    if (std::abs(a1 - a0) < 1e-9)
        span = m_state.arcDirection == AD_COUNTERCLOCKWISE ? 360 : -360;

    QPainterPath path;
    if (kind == 2) {
        path.moveTo(c);
        path.arcTo(box, a0, span);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, span);
        if (kind == 1)
            path.closeSubpath();
    }
    if (kind == 3) {
        QPointF start = path.pointAtPercent(0);
        QPainterPath joined(QPointF(ToOutput(m_state.curPos)));
        joined.lineTo(start);
        joined.connectPath(path);
        path = joined;
        m_state.curPos = FromOutput(path.currentPosition().toPoint());
    }
    if (InPath()) {
        if (kind == 1 || kind == 2) {
            PathAddClosed(path);
        } else {
            if (!m_figureOpen)
                m_path.moveTo(path.elementAt(0));
            m_path.connectPath(path);
            m_figureOpen = true;
        }
        return TRUE;
    }
    if (m_state.rop2 == R2_NOP)
        return TRUE;
    QPainter* p = Setup(true, kind == 1 || kind == 2);
    if (!p)
        return FALSE;
    gdi::DrawBoundedPath(p, path, gdi::OutputBounds::Of(RasterTarget(), SurfaceRect(), m_state.clip));
    Touched();
    return TRUE;
}

BOOL CDC::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ArcShape(0, l, t, r, b, x1, y1, x2, y2); }
BOOL CDC::ArcTo(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ArcShape(3, l, t, r, b, x1, y1, x2, y2); }
BOOL CDC::Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ArcShape(1, l, t, r, b, x1, y1, x2, y2); }
BOOL CDC::Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ArcShape(2, l, t, r, b, x1, y1, x2, y2); }

BOOL CDC::Arc(const RECT* rc, POINT s, POINT e)
{
    return rc ? Arc(rc->left, rc->top, rc->right, rc->bottom, s.x, s.y, e.x, e.y) : FALSE;
}

BOOL CDC::Chord(const RECT* rc, POINT s, POINT e)
{
    return rc ? Chord(rc->left, rc->top, rc->right, rc->bottom, s.x, s.y, e.x, e.y) : FALSE;
}

BOOL CDC::Pie(const RECT* rc, POINT s, POINT e)
{
    return rc ? Pie(rc->left, rc->top, rc->right, rc->bottom, s.x, s.y, e.x, e.y) : FALSE;
}

// --- rectangle fills: they copy the brush, whatever SetROP2 says ---

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (!rect || !brush || !brush->Brush())
        return;
    QPainter* p = Setup(false, false, false);
    if (!p)
        return;
    p->setBrushOrigin(QPoint(m_state.brushOrg.x, m_state.brushOrg.y));
    p->fillRect(OutputRect(rect->left, rect->top, rect->right, rect->bottom), MakeQBrush(brush->Brush()));
    Touched();
}

void CDC::FillRectColor(const RECT* rect, COLORREF color)
{
    if (!rect)
        return;
    // Gradients fill thousands of strips narrower than a pixel: most of
    // them never reach the painter. Vector output keeps every call.
    const QRect d = OutputRect(rect->left, rect->top, rect->right, rect->bottom);
    if (d.isEmpty() && RasterTarget())
        return;
    QPainter* p = Setup(false, false, false);
    if (!p)
        return;
    p->fillRect(d, QBrush(QColor::fromRgb(ToQRgb(color))));
    Touched();
}

void CDC::FillRectsColor(const RECT* rects, const COLORREF* colors, int count)
{
    if (!rects || !colors || count < 1)
        return;
    // Each rectangle as FillRectColor maps it; what is left out there is left out here.
    std::vector<QRect> device(static_cast<size_t>(count));
    QImage* target = m_kind == Kind::Window ? nullptr : RasterTarget();
    QRect reach;
    bool any = false;
    if (target) {
        const QRect visible = (m_state.clip ? m_state.clip->boundingRect() : SurfaceRect()) & WritableRect();
        for (int i = 0; i < count; ++i) {
            const RECT& r = rects[i];
            device[size_t(i)] = OutputRect(r.left, r.top, r.right, r.bottom);
            any = any || !device[size_t(i)].isEmpty();
            reach = Join(reach, Meet(device[size_t(i)], visible));
        }
    }
    // Set together only where the rectangles are small beside the part they
    // cover: a few large bands go through the painter as fast.
    constexpr qint64 kPixelsPerCall = 512;
    constexpr size_t kKeptPicturePixels = size_t(1) << 20;
    const bool together = target && target->isDetached() &&
                          (target->format() == QImage::Format_RGB32 || target->format() == QImage::Format_ARGB32 ||
                           target->format() == QImage::Format_ARGB32_Premultiplied) &&
                          qint64(reach.width()) * reach.height() <= kPixelsPerCall * count;
    if (!together) {
        for (int i = 0; i < count; ++i)
            FillRectColor(&rects[i], colors[i]);
        return;
    }
    if (!any)
        return;
    Touched();
    if (reach.isEmpty())
        return;
    uchar* const bits = target->bits();
    const qsizetype line = target->bytesPerLine();
    // The rectangles in order within `within` onto rows of `stride` pixels
    // whose first is the pixel at `origin`; a rectangle wholly under the
    // next one would only be painted over.
    const auto fillInOrder = [&](QRgb* first, size_t stride, QPoint origin, const QRect& within) {
        for (int i = 0; i < count; ++i) {
            const QRect r = Meet(device[size_t(i)], within);
            if (r.isEmpty() || (i + 1 < count && Covers(device[size_t(i) + 1], device[size_t(i)])))
                continue;
            const QRgb colour = ToQRgb(colors[i]);
            for (int y = r.top(); y <= r.bottom(); ++y) {
                QRgb* row = first + size_t(y - origin.y()) * stride + (r.left() - origin.x());
                std::fill(row, row + r.width(), colour);
            }
        }
    };
    // Within a clip of one rectangle (or none) they go straight onto the
    // target: each pixel ends as the last one over it.
    if (!m_state.clip || m_state.clip->rectCount() <= 1) {
        fillInOrder(reinterpret_cast<QRgb*>(bits), size_t(line / 4), QPoint(0, 0),
                    m_state.clip ? m_state.clip->boundingRect() & reach : reach);
        return;
    }
    // Else on a clear picture of the part they reach, then its set pixels
    // through the clip: an opaque fill replaces the pixel in every format,
    // as the painter's does. The picture is the thread's own, kept for the
    // next call.
    const int w = reach.width();
    thread_local std::vector<QRgb> picture;
    picture.assign(size_t(w) * size_t(reach.height()), 0);
    fillInOrder(picture.data(), size_t(w), reach.topLeft(), reach);
    const QRegion clip = *m_state.clip & reach;
    for (const QRect& part : clip)
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const QRgb* from = picture.data() + size_t(y - reach.top()) * size_t(w) + (part.left() - reach.left());
            QRgb* to = reinterpret_cast<QRgb*>(bits + y * line) + part.left();
            // Clear pixels leave the target's own; written back, so that
            // the loop needs no branch.
            for (int x = 0; x < part.width(); ++x)
                to[x] = from[x] ? from[x] : to[x];
        }
    // Kept up to a few megabytes: a gradient over a large printed page may
    // have taken far more.
    if (picture.capacity() > kKeptPicturePixels) {
        picture.clear();
        picture.shrink_to_fit();
    }
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    if (!rect)
        return;
    // Like the class library, this leaves the colour as the background colour.
    SetBkColor(color);
    QPainter* p = Setup(false, false, false);
    if (!p)
        return;
    p->fillRect(OutputRect(rect->left, rect->top, rect->right, rect->bottom), QColor::fromRgb(ToQRgb(color)));
    Touched();
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    if (!rect || !brush || !brush->Brush())
        return;
    QRect d = OutputRect(rect->left, rect->top, rect->right, rect->bottom);
    if (d.isEmpty())
        return;
    QRegion frame = QRegion(d).subtracted(QRegion(d.adjusted(1, 1, -1, -1)));
    FillOutputRegion(frame, MakeQBrush(brush->Brush()), false);
}

void CDC::InvertRect(const RECT* rect)
{
    if (!rect)
        return;
    QPainter* p = Setup(false, false, false);
    if (!p || !RasterOpsWork())
        return;
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(OutputRect(rect->left, rect->top, rect->right, rect->bottom), Qt::black);
    Touched();
}

void CDC::DrawFocusRect(const RECT* rect)
{
    if (!rect)
        return;
    QRect d = OutputRect(rect->left, rect->top, rect->right, rect->bottom);
    QPainter* p = Setup(false, false, false);
    if (!p || !RasterOpsWork() || d.width() < 2 || d.height() < 2)
        return;
    // Every other pixel of the border, inverted: drawing it twice removes it.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->setPen(QPen(QColor(255, 255, 255), 0, Qt::CustomDashLine, Qt::FlatCap));
    QPen pen = p->pen();
    pen.setDashPattern({1, 1});
    p->setPen(pen);
    p->drawRect(QRect(d.x(), d.y(), d.width() - 1, d.height() - 1));
    Touched();
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    return SetPixelV(x, y, color) ? (color & 0xFFFFFF) : COLORREF(-1);
}

BOOL CDC::SetPixelV(int x, int y, COLORREF color)
{
    QPoint d = ToOutput(POINT{x, y});
    if (!SurfaceRect().contains(d) || (m_state.clip && !m_state.clip->contains(d)))
        return FALSE;
    QPainter* p = Setup(false, false, false);
    if (!p)
        return FALSE;
    p->fillRect(QRect(d, QSize(1, 1)), QColor::fromRgb(ToQRgb(color)));
    Touched();
    return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    QImage* img = RasterTarget();
    QPoint d = ToOutput(POINT{x, y});
    if (!img || !img->rect().contains(d))
        return COLORREF(-1);
    return FromQRgb(img->pixel(d));
}
