/*
 * Draws the previews of the line ends and translates between list positions and line-end ids. Each
 * preview is a stem with a shape at its first point, painted by one instance of the Paint
 * template, because a painter's arguments carry no index. kIds and kPainters are both addressed by
 * list position, so a change to the order of one must be matched in the other.
 */
#include "propbars/qelLineEndPainters.h"

#include "drawing/model/kvoLineDraw.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiObjects.h"

#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// The position is the list index and the value the id. The two part after index 1: index 2 stands
// for id 9, and id 2 sits at index 3.
const int kIds[QEL_LINE_END_ITEMS] = {0, 1, 9, 2, 3, 4, 5, 6, 7, 8};

// The stem of every item: a solid line in the item's colour.
void DrawStem(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    // kvoSolidLine is shared with other drawing code, so its colour is borrowed and must be put
    // back before leaving.
    const COLORREF old = kvoSolidLine.GetColor();
    kvoSolidLine.SetColor(color);
    const POINT from{x1, y1}, to{x2, y2};
    kvoSolidLine.DrawLine(dc, &from, &to);
    kvoSolidLine.SetColor(old);
}

// Fills a closed shape given in logical units, as a region in device units.
void FillShape(CDC* dc, const QPainterPath& shape, COLORREF color)
{
    // Curves become straight segments here, and the points are rounded to whole logical units
    // before the mapping. LPtoDP is needed because FillRgn takes region coordinates as device
    // units.
    const QPolygonF outline = shape.toFillPolygon();
    std::vector<POINT> points;
    for (const QPointF& p : outline)
        points.push_back(POINT{int(std::lround(p.x())), int(std::lround(p.y()))});
    // Fewer than three points enclose no area.
    if (points.size() < 3)
        return;
    dc->LPtoDP(points.data(), int(points.size()));
    CRgn region;
    region.CreatePolygonRgn(points.data(), int(points.size()), WINDING);
    CBrush brush(color);
    dc->FillRgn(&region, &brush);
}

// The polygon of points moved so that the mean of its points lies on (x, y).
QPainterPath CenteredPolygon(std::initializer_list<QPointF> points, int x, int y)
{
    QPointF mean(0, 0);
    for (const QPointF& p : points)
        mean += p;
    mean /= qreal(points.size());
    QPolygonF polygon;
    for (const QPointF& p : points)
        polygon << p - mean + QPointF(x, y);
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath Circle(int x, int y, int across)
{
    QPainterPath path;
    path.addEllipse(QPointF(x, y), across / 2.0, across / 2.0);
    return path;
}

// Two strokes of length from the first point, opening towards the second.
void OpenHead(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color, double length)
{
    // The strokes leave the tip 45 degrees to either side of the line. From (0,0) towards (10,0)
    // with length 7, each offset is 4.95, rounded to 5, giving ends at (5,5) and (5,-5).
    const double along = std::atan2(double(y2 - y1), double(x2 - x1));
    const COLORREF old = kvoSolidLine.GetColor();
    kvoSolidLine.SetColor(color);
    const POINT tip{x1, y1};
    for (const double turn : {std::numbers::pi / 4, -std::numbers::pi / 4}) {
        const POINT end{x1 + int(std::lround(length * std::cos(along + turn))),
                        y1 + int(std::lround(length * std::sin(along + turn)))};
        kvoSolidLine.DrawLine(dc, &tip, &end);
    }
    kvoSolidLine.SetColor(old);
}

template <int Index>
void Paint(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    DrawStem(dc, x1, y1, x2, y2, color);
    // Index 0 falls to the default and shows the bare stem. The filled shapes keep their
    // orientation whatever way the line runs; only the open heads of 7 and 8 turn with it.
    switch (Index) {
    case 1: FillShape(dc, Circle(x1, y1, 12), color); break;
    case 2: FillShape(dc, Circle(x1, y1, 8), color); break;
    case 3: FillShape(dc, CenteredPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, x1, y1), color); break;
    case 4: FillShape(dc, CenteredPolygon({{8, 8}, {0, 4}, {8, 0}}, x1, y1), color); break;
    case 5: FillShape(dc, CenteredPolygon({{8, 16}, {0, 8}, {8, 0}}, x1, y1), color); break;
    case 6: FillShape(dc, CenteredPolygon({{8, 16}, {0, 8}, {8, 0}, {4, 8}}, x1, y1), color); break;
    case 7: OpenHead(dc, x1, y1, x2, y2, color, 7); break;
    case 8: OpenHead(dc, x1, y1, x2, y2, color, 4); break;
    case 9: {
        QPolygonF star;
        // Steps of 216 degrees join points that are not neighbours, so the outline crosses itself.
        // Winding fill is what keeps the middle of the star filled.
        for (const int degrees : {0, 216, 72, 288, 144}) {
            const double a = degrees * std::numbers::pi / 180.0;
            star << QPointF(x1 + 8 * std::cos(a), y1 - 8 * std::sin(a));
        }
        QPainterPath path;
        path.addPolygon(star);
        path.closeSubpath();
        path.setFillRule(Qt::WindingFill);
        FillShape(dc, path, color);
        break;
    }
    default: break;
    }
}

const LineEndDrawFunc kPainters[QEL_LINE_END_ITEMS] = {&Paint<0>, &Paint<1>, &Paint<2>, &Paint<3>, &Paint<4>,
                                                        &Paint<5>, &Paint<6>, &Paint<7>, &Paint<8>, &Paint<9>};

} // namespace

LineEndDrawFunc GetLineEndPainter(int index)
{
    return index >= 0 && index < QEL_LINE_END_ITEMS ? kPainters[index] : nullptr;
}

int LineEndIndexOfId(int id)
{
    // The -1 for an unknown id can go straight to setCurrentIndex, where it means no selected
    // item.
    for (int i = 0; i < QEL_LINE_END_ITEMS; ++i)
        if (kIds[i] == id)
            return i;
    return -1;
}

int LineEndIdOfIndex(int index) { return index >= 0 && index < QEL_LINE_END_ITEMS ? kIds[index] : 0; }

// The bars use the combo box position as the painter index, so the list should be empty before
// this call.
void FillLineEndList(kvoLineEndComboBox* list)
{
    for (int i = 0; i < QEL_LINE_END_ITEMS; ++i)
        list->AddItem(kPainters[i], i);
}
