// Paths: figures recorded in device pixels between BeginPath and EndPath,
// then stroked, filled, turned into a region or made the clip.
#include "platform/gdi/CDC.h"
#include "platform/gdi/CDC_Bounds.h"

#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

BOOL CDC::BeginPath()
{
    m_path = QPainterPath();
    m_figureOpen = false;
    m_pathState = PathState::Open;
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (m_pathState != PathState::Open)
        return FALSE;
    m_pathState = PathState::Closed;
    m_figureOpen = false;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    m_path = QPainterPath();
    m_pathState = PathState::None;
    m_figureOpen = false;
    return TRUE;
}

BOOL CDC::CloseFigure()
{
    if (m_pathState != PathState::Open || !m_figureOpen)
        return FALSE;
    m_path.closeSubpath();
    m_figureOpen = false;
    return TRUE;
}

void CDC::PathMoveTo(QPoint p)
{
    m_path.moveTo(p);
    m_figureOpen = false;
}

void CDC::PathLineTo(QPoint from, QPoint to)
{
    // A line after MoveTo or CloseFigure starts a figure where the pen is.
    if (!m_figureOpen)
        m_path.moveTo(from);
    m_path.lineTo(to);
    m_figureOpen = true;
}

void CDC::PathAddClosed(const QPainterPath& figure)
{
    m_path.addPath(figure);
    m_figureOpen = false;
}

namespace {

// One polygon for all figures of a path: each figure is reached from the
// first point and left back to it along the same line, so the connecting
// edges cancel under both fill rules.
QPolygon JoinedPolygon(const QPainterPath& path)
{
    QPolygon out;
    const QList<QPolygonF> figures = path.toSubpathPolygons();
    if (figures.isEmpty())
        return out;
    QPoint anchor = figures.first().first().toPoint();
    for (const QPolygonF& f : figures) {
        if (f.size() < 2)
            continue;
        out << anchor;
        for (const QPointF& p : f)
            out << p.toPoint();
        out << f.first().toPoint();
    }
    out << anchor;
    return out;
}

bool BoxMeets(const QRectF& box, const QRect& reach)
{
    return !reach.isEmpty() && box.right() >= reach.left() && box.left() <= reach.right() + 1
           && box.bottom() >= reach.top() && box.top() <= reach.bottom() + 1;
}

// The figures of path whose control points come within reach, each with
// its elements as they stand; path itself when every figure does.
QPainterPath FiguresWithin(const QPainterPath& path, const QRect& reach)
{
    const int n = path.elementCount();
    std::vector<std::pair<int, int>> kept; // [first, end) of each figure kept
    bool dropped = false;
    for (int first = 0; first < n;) {
        int end = first + 1;
        while (end < n && path.elementAt(end).type != QPainterPath::MoveToElement)
            ++end;
        QPointF lo = path.elementAt(first), hi = lo;
        for (int i = first + 1; i < end; ++i) {
            const QPointF e = path.elementAt(i);
            lo = QPointF(std::min(lo.x(), e.x()), std::min(lo.y(), e.y()));
            hi = QPointF(std::max(hi.x(), e.x()), std::max(hi.y(), e.y()));
        }
        // A lone point draws nothing; it stays so the path is left as built.
        if (end - first == 1 || BoxMeets(QRectF(lo, hi), reach))
            kept.emplace_back(first, end);
        else
            dropped = true;
        first = end;
    }
    if (!dropped)
        return path;
    QPainterPath out;
    out.setFillRule(path.fillRule());
    for (const auto& [first, end] : kept) {
        bool straight = true;
        for (int i = first + 1; i < end && straight; ++i)
            straight = path.elementAt(i).type == QPainterPath::LineToElement;
        if (straight) {
            // addPolygon keeps repeated points, which lineTo would merge.
            QPolygonF points;
            points.reserve(end - first);
            for (int i = first; i < end; ++i)
                points << QPointF(path.elementAt(i));
            out.addPolygon(points);
            continue;
        }
        out.moveTo(path.elementAt(first));
        for (int i = first + 1; i < end; ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            if (e.type == QPainterPath::CurveToElement && i + 2 < end) {
                out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            } else {
                out.lineTo(e);
            }
        }
    }
    return out;
}

} // namespace

BOOL CDC::PathToRegion(QRegion* out)
{
    if (m_pathState != PathState::Closed || !out)
        return FALSE;
    QPolygon poly = JoinedPolygon(m_path);
    // Region scan conversion costs what the polygon spans: a path reaching far
    // beyond any device is cut to a box around the device first.
    constexpr int kReach = 1 << 20;
    QRect reach(-kReach, -kReach, 2 * kReach, 2 * kReach);
    // On a surface of known size a slanted edge still costs one band per
    // row: the box stays within the surface's own size of its edges.
    if (const QRect surface = SurfaceRect(); surface.isValid())
        reach &= surface.adjusted(-surface.width(), -surface.height(), surface.width(), surface.height());
    if (poly.size() >= 3 && !reach.contains(poly.boundingRect()))
        poly = QPolygonF(poly).intersected(QPolygonF(QRectF(reach))).toPolygon();
    *out = poly.size() >= 3 ? PolygonRegion(poly, m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill)
                            : QRegion();
    AbortPath();
    return TRUE;
}

BOOL CDC::StrokePath()
{
    if (m_pathState != PathState::Closed)
        return FALSE;
    QPainterPath path = m_path;
    AbortPath();
    if (m_state.rop2 == R2_NOP)
        return TRUE;
    QPainter* p = Setup(true, false);
    if (!p)
        return FALSE;
    // Drawn again and again at one place, the whole path's pixels are kept.
    if (!path.isEmpty() && DrawKeptPath(p, path)) {
        Touched();
        return TRUE;
    }
    // The stroke is filled by winding: a figure whose outline keeps away
    // from every visible pixel adds nothing to any of them, so it is left
    // out. A styled pen keeps every figure, its pattern may run on through them.
    QRect reach;
    if (StrokeReachBox(p->pen(), true, &reach)) {
        if (!BoxMeets(path.controlPointRect(), reach))
            path = QPainterPath();
        else if (p->pen().style() == Qt::SolidLine)
            path = FiguresWithin(path, reach);
    }
    if (!path.isEmpty())
        gdi::DrawBoundedPath(p, path, gdi::OutputBounds::Of(RasterTarget(), SurfaceRect(), m_state.clip));
    Touched();
    return TRUE;
}

BOOL CDC::FillPath()
{
    if (m_pathState != PathState::Closed)
        return FALSE;
    QPainterPath path = m_path;
    AbortPath();
    path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    QPainter* p = Setup(false, true);
    if (!p)
        return FALSE;
    gdi::DrawBoundedPath(p, path, gdi::OutputBounds::Of(RasterTarget(), SurfaceRect(), m_state.clip));
    Touched();
    return TRUE;
}

BOOL CDC::StrokeAndFillPath()
{
    if (m_pathState != PathState::Closed)
        return FALSE;
    QPainterPath path = m_path;
    AbortPath();
    path.setFillRule(m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    QPainter* p = Setup(true, true);
    if (!p)
        return FALSE;
    // Fill and stroke lie within the control points grown by the pen's reach.
    QRect reach;
    const QPen pen = p->pen().style() == Qt::NoPen ? QPen(Qt::black, 0) : p->pen();
    if (!StrokeReachBox(pen, true, &reach) || BoxMeets(path.controlPointRect(), reach))
        gdi::DrawBoundedPath(p, path, gdi::OutputBounds::Of(RasterTarget(), SurfaceRect(), m_state.clip));
    Touched();
    return TRUE;
}

BOOL CDC::SelectClipPath(int mode)
{
    QRegion r;
    if (!PathToRegion(&r))
        return FALSE;
    CRgn rgn;
    rgn.CreateFromQRegion(r);
    return SelectClipRgn(&rgn, mode) != ERROR;
}
