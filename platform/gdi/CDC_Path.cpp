// Paths: figures recorded in device pixels between BeginPath and EndPath,
// then stroked, filled, turned into a region or made the clip.
#include "platform/gdi/CDC.h"

#include <QPainter>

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
    p->drawPath(path);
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
    p->drawPath(path);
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
    p->drawPath(path);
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
