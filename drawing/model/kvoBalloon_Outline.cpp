// The balloon's outline: where a direction from the body's centre meets the
// body, and the body's outline with the tail run put in.
#include "drawing/model/kvoBalloon.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoRoundRect.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

enum class OutlineForm { General, Rectangle, RoundRect };

int ClockAngleOf(const POINT& c, const POINT& p)
{
    return TruncToInt(kvoLibrary::GetLineAngle(c, p));
}

int NoZero(int a)
{
    return a == 0 ? 360 : a;
}

bool Brackets(int aA, int aB, int a)
{
    const int64_t lo = std::min(aA, aB), hi = std::max(aA, aB);
    return hi - lo == std::abs(lo - a) + std::abs(hi - a);
}

// Where the line through a and b meets the line through c and d, found in
// doubles: the library's slope form truncates x before it computes y, which
// on a steep ray puts the point well off a flat edge.
POINT LineIntersection(const POINT& a, const POINT& b, const POINT& c, const POINT& d)
{
    const double rx = double(b.x) - a.x, ry = double(b.y) - a.y;
    const double sx = double(d.x) - c.x, sy = double(d.y) - c.y;
    const double den = rx * sy - ry * sx;
    if (den == 0.0)
        return kvoLibrary::GetLineIntersection(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
    const double t = ((double(c.x) - a.x) * sy - (double(c.y) - a.y) * sx) / den;
    return POINT{TruncToInt(a.x + t * rx), TruncToInt(a.y + t * ry)};
}

double DistanceToSegment(const POINT& p, const POINT& a, const POINT& b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0.0 ? (px * dx + py * dy) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - t * dx, ey = py - t * dy;
    return ex * ex + ey * ey;
}

} // namespace

BOOL GetOutlinePointAtAngle(kvoGraphicObject* body, int angle, POINT* out, int* outEdge)
{
    if (!body || !out || !outEdge)
        return FALSE;
    const DWORD kind = body->GetKind();
    const OutlineForm form = kind == kvoRoundRect::KIND ? OutlineForm::RoundRect
                             : kind == KVO_KIND_RECT    ? OutlineForm::Rectangle
                                                        : OutlineForm::General;
    kvoGeometryData* outline = body->GetOutline();
    if (!outline || outline->GetCount() == 0)
        return FALSE;
    const kvoGeometryData& L = *outline;
    const int n = L.GetCount();
    POINT c;
    body->GetCenter(&c);
    POINT l, t, r, b;
    L.GetLeftPoint(&l);
    L.GetTopPoint(&t);
    L.GetRightPoint(&r);
    L.GetBottomPoint(&b);
    const int64_t ext = std::max(int64_t(r.x) - l.x, int64_t(b.y) - t.y);
    const int radius = int(std::min<int64_t>(2 * ext, std::numeric_limits<int>::max()));
    const POINT far = kvoLibrary::GetPolarPoint(c.x, c.y, angle, radius);
    const int a = NoZero(ClockAngleOf(c, far));

    auto edgeFrom = [&](int i) { return L.GetAt(i); };
    auto edgeTo = [&](int i) { return L.GetAt(i + 1 < n ? i + 1 : 0); };
    auto answer = [&](int i) {
        const POINT A = edgeFrom(i), B = edgeTo(i);
        *outEdge = i;
        *out = LineIntersection(A, B, c, far);
        return TRUE;
    };
    auto angles = [&](int i, bool mapped, int* aA, int* aB) {
        *aA = ClockAngleOf(c, edgeFrom(i));
        *aB = ClockAngleOf(c, edgeTo(i));
        if (mapped) {
            *aA = NoZero(*aA);
            *aB = NoZero(*aB);
        }
    };
    // The edge whose angle rises is the one that crosses 12 o'clock.
    auto risingOrBracketing = [&](bool mapped) {
        for (int i = 0; i < n; ++i) {
            int aA, aB;
            angles(i, mapped, &aA, &aB);
            if (aB > aA || Brackets(aA, aB, a))
                return i;
        }
        return -1;
    };
    auto bracketing = [&](int from, bool mapped) {
        for (int i = from; i < n; ++i) {
            int aA, aB;
            angles(i, mapped, &aA, &aB);
            if (Brackets(aA, aB, a))
                return i;
        }
        return -1;
    };

    int edge = -1;
    switch (form) {
    case OutlineForm::General:
        // Our ellipse runs clockwise from its top, so the first edge would
        // bracket nearly every angle; the edge the ray crosses is the one
        // whatever the direction.
        for (int i = 0; edge < 0 && i < n; ++i) {
            const POINT A = edgeFrom(i), B = edgeTo(i);
            if (kvoLibrary::SegmentsIntersect(A.x, A.y, B.x, B.y, c.x, c.y, far.x, far.y))
                edge = i;
        }
        if (edge < 0)
            edge = bracketing(0, true);
        break;
    case OutlineForm::Rectangle:
        edge = risingOrBracketing(false);
        break;
    case OutlineForm::RoundRect:
        if (n > 90) {
            const int lo = ClockAngleOf(c, L.GetAt(0)), hi = ClockAngleOf(c, L.GetAt(90));
            if (a >= lo && a <= hi)
                edge = bracketing(90, true);
        }
        if (edge < 0)
            edge = risingOrBracketing(true);
        break;
    }
    return edge >= 0 ? answer(edge) : FALSE;
}

// The run goes in on the edge that holds F. With F and S on one edge the
// result is the body with the tail cut in, and nothing else. When body points
// lie between them, those points are kept (the outline is still the body's,
// point for point) and the run comes back from S along the body's own edges,
// so the winding fill, the hit test and the stroke cover the same shape:
// body and tail.
void kvoBalloon::BuildOutline(int)
{
    kvoHandle* tip = GetTipHandle();
    kvoHandle* base1 = GetBaseHandle1();
    kvoHandle* base2 = GetBaseHandle2();
    m_points.RemoveAll();
    m_pointTypes.clear();
    if (!m_pBody || !tip || !base1 || !base2)
        return;
    kvoGeometryData* G = m_pBody->GetOutline();
    POINT c, T, P1, P2;
    m_pBody->GetCenter(&c);
    tip->GetCenter(&T);
    base1->GetCenter(&P1);
    base2->GetCenter(&P2);
    const int a1 = ClockAngleOf(c, P1), a2 = ClockAngleOf(c, P2);
    const POINT F = a1 > a2 ? P1 : P2;
    const POINT S = a1 > a2 ? P2 : P1;
    if (!G || G->GetCount() == 0) {
        m_nTipIndex = m_nBase1Index = m_nBase2Index = 0;
        return;
    }
    // The run F, T, S follows an outline whose clock angle falls from point
    // to point (counter-clockwise on the screen); one that runs the other
    // way, as our ellipse does, is taken backwards.
    kvoGeometryData body;
    const int n = G->GetCount();
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const POINT& a = G->GetAt(i);
        const POINT& b = G->GetAt(i + 1 < n ? i + 1 : 0);
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    for (int i = 0; i < n; ++i)
        body.Add(&G->GetAt(area > 0.0 ? n - 1 - i : i));
    G = &body;
    int k = 0;
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        const double d = DistanceToSegment(F, G->GetAt(i), G->GetAt(i + 1 < n ? i + 1 : 0));
        if (d < best) {
            best = d;
            k = i;
        }
    }
    for (int i = 0; i <= k; ++i)
        m_points.Add(&G->GetAt(i));
    m_points.Add(&F);
    m_points.Add(&T);
    m_points.Add(&S);
    for (int i = k + 1; i < n; ++i)
        m_points.Add(&G->GetAt(i));
    m_nBase1Index = k + 1;
    m_nTipIndex = k + 2;
    m_nBase2Index = k + 3;
    m_pointTypes.assign(size_t(m_points.GetCount()), 2);
    m_pointTypes[0] = 1;
}
