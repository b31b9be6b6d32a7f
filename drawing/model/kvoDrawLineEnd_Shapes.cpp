/*
 * Turns an end point of an open outline into a region and paints it. A table record names a
 * routine, which has Prepare check the arguments and work out position, size and angle, then lays
 * out points, turns them about the end point where needed and builds the region. Filled shapes
 * take the line's colour; the open arrow is stroked by the object's own line painter and leaves an
 * empty region.
 */
#include "drawing/model/kvoDrawLineEnd.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoGraphicObject.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

// Where and how large a shape is drawn.
struct Placement {
    POINT tip;
    int angle; // clock degrees of the end segment, pointing out of the line
    int W, H;
};

// The steps every routine starts with; false when it must not draw.
bool Prepare(kvoGraphicObject* object, kvoDrawLineEnd* end, int index, std::initializer_list<int> ownIds,
             bool dot, Placement* out)
{
    if (!object || !end || std::find(ownIds.begin(), ownIds.end(), end->nId) == ownIds.end())
        return false;
    const kvoGeometryData* outline = object->GetOutline();
    const int n = outline->GetCount();
    // The direction comes from a second point, so an outline of one point has no end to decorate;
    // inner points are refused.
    if (n < 2 || (index != 0 && index != n - 1))
        return false;
    const POINT tip = outline->GetAt(index);
    const POINT neighbour = outline->GetAt(index == 0 ? 1 : n - 2);
    const int lw = object->GetLineDraw()->GetWidth();
    // Line width 5 gives 5 * 2.0 + 30 = 40 for record 1 and 5 * 1.0 + 20 = 25 for record 9. The
    // sum is 64-bit so that it cannot wrap before the range test below.
    const int64_t W = int64_t(TruncToInt(lw * (dot ? end->dScaleX : end->dScaleY))) + end->nWidth;
    const int64_t H = int64_t(TruncToInt(lw * end->dScaleY)) + end->nHeight;
    // The shapes reach at most twice their size from the tip, turned or not;
    // one that would leave the coordinate range lies off every device.
    const int64_t reach = 2 * (std::abs(W) + std::abs(H));
    // For W = H = 40 the reach is 160. This test also lets the routines compute 2 * W or tip.x - W
    // in plain int.
    if (std::abs(int64_t(tip.x)) + reach > INT_MAX || std::abs(int64_t(tip.y)) + reach > INT_MAX)
        return false;
    out->tip = tip;
    out->angle = TruncToInt(kvoLibrary::GetLineAngle(neighbour, tip));
    out->W = int(W);
    out->H = int(H);
    return true;
}

// The shape, built tip side up, with its mean on the tip and turned along the line.
kvoGeometryData Placed(const POINT* points, int n, const Placement& at, bool turn = true)
{
    kvoGeometryData g(points, n);
    g.MoveCenterTo(&at.tip);
    if (turn)
        g.Rotate(at.tip.x, at.tip.y, at.angle);
    return g;
}

int Fill(CDC* dc, kvoGraphicObject* object, CRgn* region)
{
    // Without a dc the region is still made, so the shape's area can be had without painting.
    if (dc) {
        CBrush brush(object->GetLineDraw()->GetColor());
        dc->FillRgn(region, &brush);
    }
    return 0;
}

int FillPolygon(CDC* dc, kvoGraphicObject* object, const kvoGeometryData& shape, CRgn* region)
{
    region->CreatePolygonRgn(shape.GetData(), shape.GetCount(), WINDING);
    return Fill(dc, object, region);
}

int DrawDot(CDC* dc, kvoGraphicObject* object, kvoDrawLineEnd* end, int index, CRgn* region)
{
    Placement at;
    if (!Prepare(object, end, index, {1, 9}, true, &at))
        return -1;
    RECT box{0, 0, at.W, at.H};
    kvoGeometryData g(&box, 16);
    g.MoveCenterTo(&at.tip);
    g.Rotate(at.tip.x, at.tip.y, at.angle);
    RECT b;
    g.GetBoundRect(&b);
    // An elliptic region is always upright, so the turned outline is reduced to its bounding box
    // and the ellipse fills that.
    region->CreateEllipticRgn(b.left, b.top, b.right, b.bottom);
    return Fill(dc, object, region);
}

int DrawSquare(CDC* dc, kvoGraphicObject* object, kvoDrawLineEnd* end, int index, CRgn* region)
{
    Placement at;
    if (!Prepare(object, end, index, {2}, false, &at))
        return -1;
    const POINT p[4] = {{0, 0}, {0, at.H}, {at.W, at.H}, {at.W, 0}};
    return FillPolygon(dc, object, Placed(p, 4, at), region);
}

int DrawTriangle(CDC* dc, kvoGraphicObject* object, kvoDrawLineEnd* end, int index, CRgn* region)
{
    Placement at;
    if (!Prepare(object, end, index, {3}, false, &at))
        return -1;
    const POINT p[3] = {{at.W / 2, 0}, {0, at.H}, {at.W, at.H}};
    return FillPolygon(dc, object, Placed(p, 3, at), region);
}

int DrawWideTriangle(CDC* dc, kvoGraphicObject* object, kvoDrawLineEnd* end, int index, CRgn* region)
{
    Placement at;
    if (!Prepare(object, end, index, {4}, false, &at))
        return -1;
    // W is half the base here: W = H = 40 gives a base of 80, twice that of DrawTriangle.
    const POINT p[3] = {{at.W, 0}, {0, at.H}, {2 * at.W, at.H}};
    return FillPolygon(dc, object, Placed(p, 3, at), region);
}

int DrawBarbedArrow(CDC* dc, kvoGraphicObject* object, kvoDrawLineEnd* end, int index, CRgn* region)
{
    Placement at;
    if (!Prepare(object, end, index, {5}, false, &at))
        return -1;
    // The third point notches the base halfway up: W = H = 40 gives (40,0), (0,40), (40,20),
    // (80,40).
    const POINT p[4] = {{at.W, 0}, {0, at.H}, {at.W, at.H / 2}, {2 * at.W, at.H}};
    return FillPolygon(dc, object, Placed(p, 4, at), region);
}

int DrawOpenArrow(CDC* dc, kvoGraphicObject* object, kvoDrawLineEnd* end, int index, CRgn* region)
{
    Placement at;
    // Record 7 differs in base width only: line width 5 gives W = 25 instead of 40, a narrower
    // arrow of the same height.
    if (!Prepare(object, end, index, {6, 7}, false, &at))
        return -1;
    // The apex, not the mean, sits on the tip.
    const POINT p[3] = {{at.tip.x - at.W, at.tip.y + at.H}, at.tip, {at.tip.x + at.W, at.tip.y + at.H}};
    kvoGeometryData g(p, 3);
    g.Rotate(at.tip.x, at.tip.y, at.angle);
    region->CreateRectRgn(0, 0, 0, 0);
    if (!dc)
        return 0;
    // Two strokes in the line's width and colour, never dashed.
    kvoGraphicObject strokes(g.GetData(), 3, object->GetViewport(), KVO_VISIBLE | KVO_OPEN | KVO_LIVE);
    kvoLineDraw* line = object->GetLineDraw();
    const UINT style = line->GetStyle();
    // The line painter is the object's own, so the style must be put back afterwards, or the line
    // itself would lose its dashes.
    line->SetStyle(PS_SOLID);
    line->DrawObject(dc, &strokes);
    line->SetStyle(style);
    return 0;
}

int DrawStar(CDC* dc, kvoGraphicObject* object, kvoDrawLineEnd* end, int index, CRgn* region)
{
    Placement at;
    if (!Prepare(object, end, index, {8}, false, &at))
        return -1;
    POINT p[5];
    p[0] = POINT{at.tip.x, at.tip.y - at.H};
    // Each corner lies 216 degrees on from the one before, modulo 360: 0, 216, 72, 288, 144.
    // Neighbouring corners are 72 apart, so no edge joins neighbours and the edges cross.
    const int turns[4] = {216, 72, 288, 144};
    for (int i = 0; i < 4; ++i) {
        p[i + 1] = p[0];
        RotatePoint(&at.tip, &p[i + 1], turns[i]);
    }
    // Visited in this order the points trace a pentagram, filled whole by WINDING.
    return FillPolygon(dc, object, Placed(p, 5, at, false), region);
}

// Columns are id, width, height, the two scales and the routine. A new id must also stand in the
// list its routine passes to Prepare, or nothing is drawn.
const KVODRAWLINEEND kLineEnds[] = {
    {0, 0, 0, 0.0, 0.0, nullptr},
    {1, 30, 30, 2.0, 2.0, &DrawDot},
    {2, 30, 30, 2.0, 2.0, &DrawSquare},
    {3, 30, 30, 2.0, 2.0, &DrawTriangle},
    {4, 30, 30, 2.0, 2.0, &DrawWideTriangle},
    {5, 30, 30, 2.0, 2.0, &DrawBarbedArrow},
    {6, 30, 30, 2.0, 2.0, &DrawOpenArrow},
    {7, 15, 30, 2.0, 2.0, &DrawOpenArrow},
    {8, 30, 30, 2.0, 2.0, &DrawStar},
    {9, 20, 20, 1.0, 1.0, &DrawDot},
    {KVO_LINEEND_TABLE_END, 0, 0, 0.0, 0.0, nullptr},
};

} // namespace

const KVODRAWLINEEND* kvoDrawLineEnd::GetLineEndTable()
{
    return kLineEnds;
}
