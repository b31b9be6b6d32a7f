/*
 * Builds, edits, measures, hit-tests and stores the ordered integer points that make up an
 * outline. Methods that alter m_points run Changed(), which clears the stamp, so the next
 * GetStamp() hands out a new number and a cache can tell that its copy is stale. Offsets, averages
 * and rotations widen coordinates to int64_t or double before bringing them back to 32 bits. The
 * arc and rounded-rectangle generators take points from kvoLibrary in thousandths of a unit and
 * scale them down here. Read and Write share one little-endian record layout.
 */
#include "drawing/model/kvoGeometryData.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoLibrary.h"
#include "platform/io/CFile.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

void Normalize(RECT* r)
{
    if (r->left > r->right)
        std::swap(r->left, r->right);
    if (r->top > r->bottom)
        std::swap(r->top, r->bottom);
}

// Integer midpoint without overflow, truncating toward zero as l + (r - l) / 2.
LONG Mid(LONG a, LONG b)
{
    return LONG(int64_t(a) + (int64_t(b) - a) / 2);
}

void PutLE32(BYTE* p, int32_t v)
{
    // Shifting an unsigned value fixes the byte order whatever the machine, and negatives go out
    // in two's complement: -2 becomes FE FF FF FF.
    const uint32_t u = uint32_t(v);
    p[0] = BYTE(u);
    p[1] = BYTE(u >> 8);
    p[2] = BYTE(u >> 16);
    p[3] = BYTE(u >> 24);
}

int32_t GetLE32(const BYTE* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

} // namespace

void RotatePoint(const POINT* centre, POINT* p, int degrees)
{
    // Whole turns must leave the point exactly alone: the rounded sine and cosine of 360 degrees
    // could otherwise truncate 100 to 99.
    if (degrees % 360 == 0)
        return;
    // The angle passes through single precision on purpose: the truncated
    // results of stored outlines depend on it.
    const float a = float(degrees * 0.01745329251994);
    const double c = std::cos(double(a));
    const double s = std::sin(double(a));
    // Both distances are taken before p is written, because the new y still needs the old x.
    const double dx = double(int64_t(p->x) - centre->x);
    const double dy = double(int64_t(p->y) - centre->y);
    p->x = TruncToInt(dx * c + centre->x - dy * s);
    p->y = TruncToInt(dx * s + centre->y + dy * c);
}

int TurnDifference(int a, int b)
{
    const int64_t d = int64_t(a) - b;
    // A difference that fits is returned unreduced, so 360 - (-90) gives 450; callers must not
    // expect a value below 360.
    if (d >= INT_MIN && d <= INT_MAX)
        return int(d);
    return int(d % 360);
}

int ClockToMathDegrees(int clockDegrees)
{
    // The remainder keeps the sign of the dividend, hence the correction below: clock 0 gives -90
    // and then 270, clock 90 gives 0.
    int d = int((int64_t(clockDegrees) - 90) % 360);
    if (d < 0)
        d += 360;
    return d;
}

kvoGeometryData::kvoGeometryData(const POINT* points, int n)
{
    if (points && n > 0)
        m_points.assign(points, points + n);
}

kvoGeometryData::kvoGeometryData(RECT* rect)
{
    Normalize(rect);
    BuildFrame(*rect);
}

kvoGeometryData::kvoGeometryData(RECT* rect, int n)
{
    Normalize(rect);
    if (n != 16)
        return;
    // Centre and radii stay in double so that odd widths keep their half unit until the final
    // truncation. For a rectangle 0..100 by 0..60, i = 0 gives (100, 30).
    const double cx = (double(rect->left) + rect->right) * 0.5;
    const double cy = (double(rect->top) + rect->bottom) * 0.5;
    const double rx = (double(rect->right) - rect->left) * 0.5;
    const double ry = (double(rect->bottom) - rect->top) * 0.5;
    for (int i = 0; i < 16; ++i) {
        const double a = i * 3.14159265359 * 0.125;
        m_points.push_back(POINT{TruncToInt(std::cos(a) * rx + cx), TruncToInt(std::sin(a) * ry + cy)});
    }
}

void kvoGeometryData::BuildFrame(const RECT& r)
{
    Changed();
    // Even indexes are corners and odd ones edge midpoints, running from the top left down the
    // left side and round. A rectangle 0..10 by 0..5 has its midpoints at x = 5 and y = 2.
    const LONG mx = Mid(r.left, r.right), my = Mid(r.top, r.bottom);
    m_points = {{r.left, r.top},   {r.left, my},  {r.left, r.bottom}, {mx, r.bottom},
                {r.right, r.bottom}, {r.right, my}, {r.right, r.top},  {mx, r.top}};
}

// Order and starting point count: the same outline begun at another vertex compares unequal.
// Stamps take no part.
BOOL kvoGeometryData::operator==(const kvoGeometryData& other) const
{
    return std::equal(m_points.begin(), m_points.end(), other.m_points.begin(), other.m_points.end(),
                      [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; });
}

uint64_t kvoGeometryData::GetStamp(const void* owner) const
{
    // Atomic: pictures and pages are drawn on worker threads too.
    static std::atomic<uint64_t> s_next{0};
    const void* who = owner ? owner : this;
    if (m_stamp == 0) {
        // The added 1 keeps 0 free as the mark for "no stamp handed out". Relaxed order is enough,
        // since the counter only has to give distinct numbers.
        m_stamp = s_next.fetch_add(1, std::memory_order_relaxed) + 1;
        m_stampOwner = who;
    } else if (m_stampOwner != who && m_stampOwner != this) {
        // A second, different asker makes the list its own owner, which Changed() reports as
        // nullptr. It stays so until a change clears the stamp and the next asker is recorded
        // afresh.
        m_stampOwner = this;
    }
    return m_stamp;
}

// The stamp is cleared when the reference is handed out, not when it is written to. Write through
// it before the next GetStamp() call, or fetch it again; a later write would go unnoticed.
POINT& kvoGeometryData::GetAt(int i)
{
    Changed();
    assert(i >= 0 && i < GetCount());
    return m_points[size_t(i)];
}

const POINT& kvoGeometryData::GetAt(int i) const
{
    assert(i >= 0 && i < GetCount());
    return m_points[size_t(i)];
}

void kvoGeometryData::RemoveAt(int i)
{
    Changed();
    if (i >= 0 && i < GetCount())
        m_points.erase(m_points.begin() + i);
}

BOOL kvoGeometryData::SetPoints(const POINT* points, int n)
{
    Changed();
    // Null or a zero count leaves the old points in place, although the stamp is already cleared.
    if (!points || n == 0)
        return FALSE;
    // The list is emptied before the copy, so points must not refer to this list's own storage.
    m_points.clear();
    if (n > 0)
        m_points.assign(points, points + n);
    return TRUE;
}

void kvoGeometryData::InsertAt(int after, const POINT* p)
{
    Changed();
    // 64 bits keep after = INT_MAX from overflowing. An after of -1 inserts at the front, anything
    // lower does nothing, and the last index or beyond appends.
    const int64_t at = int64_t(after) + 1;
    if (at < 0)
        return;
    if (at >= GetCount())
        m_points.push_back(*p);
    else
        m_points.insert(m_points.begin() + at, *p);
}

void kvoGeometryData::GetBoundRect(RECT* out) const
{
    // The inverted start values let the first point set all four edges. For an empty list they
    // come out unchanged, with left greater than right.
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const POINT& p : m_points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    *out = r;
}

namespace {

// The first point for which better(candidate, best) never held: ties keep the earlier one.
template <typename Better>
POINT* Extreme(const std::vector<POINT>& pts, POINT* out, Better better)
{
    *out = POINT{0, 0};
    if (pts.empty())
        return out;
    const POINT* best = &pts.front();
    for (const POINT& p : pts)
        if (better(p, *best))
            best = &p;
    *out = *best;
    return out;
}

} // namespace

POINT* kvoGeometryData::GetLeftPoint(POINT* out) const
{
    return Extreme(m_points, out, [](const POINT& a, const POINT& b) { return a.x < b.x; });
}

POINT* kvoGeometryData::GetTopPoint(POINT* out) const
{
    // y grows downwards, so the top is the smallest y. The strict comparison lets the first of
    // several level points win.
    return Extreme(m_points, out, [](const POINT& a, const POINT& b) { return a.y < b.y; });
}

POINT* kvoGeometryData::GetRightPoint(POINT* out) const
{
    return Extreme(m_points, out, [](const POINT& a, const POINT& b) { return a.x > b.x; });
}

POINT* kvoGeometryData::GetBottomPoint(POINT* out) const
{
    return Extreme(m_points, out, [](const POINT& a, const POINT& b) { return a.y > b.y; });
}

// This is the mean of the vertices, not the centroid of the area, so closely spaced points pull it
// towards them. Each axis truncates toward zero: x values 0, 0 and 10 give 3.
POINT* kvoGeometryData::GetCenter(POINT* out) const
{
    *out = POINT{0, 0};
    if (m_points.empty())
        return out;
    int64_t sx = 0, sy = 0;
    for (const POINT& p : m_points) {
        sx += p.x;
        sy += p.y;
    }
    const int64_t n = GetCount();
    *out = POINT{LONG(sx / n), LONG(sy / n)};
    return out;
}

void kvoGeometryData::Offset(const SIZE* s)
{
    Changed();
    for (POINT& p : m_points) {
        // Saturating pins a point at the end of the int range instead of wrapping it to the far
        // side of the page.
        p.x = SaturateToInt(int64_t(p.x) + s->cx);
        p.y = SaturateToInt(int64_t(p.y) + s->cy);
    }
}

void kvoGeometryData::MoveCenterTo(const POINT* target)
{
    POINT c;
    GetCenter(&c);
    const SIZE d{SaturateToInt(int64_t(target->x) - c.x), SaturateToInt(int64_t(target->y) - c.y)};
    Offset(&d);
}

// Every call truncates anew, so scaling does not undo itself: 15 by 0.5 gives 7, and 7 by 2 gives
// 14.
void kvoGeometryData::Scale(double sx, double sy)
{
    Changed();
    for (POINT& p : m_points) {
        p.x = TruncToInt(p.x * sx);
        p.y = TruncToInt(p.y * sy);
    }
}

void kvoGeometryData::Rotate(int cx, int cy, int degrees)
{
    Changed();
    const POINT centre{cx, cy};
    for (POINT& p : m_points)
        RotatePoint(&centre, &p, degrees);
}

void kvoGeometryData::GetRotated(int cx, int cy, int degrees, kvoGeometryData* out) const
{
    out->Copy(*this);
    if (degrees % 360 != 0)
        out->Rotate(cx, cy, degrees);
}

void kvoGeometryData::GetFrame(kvoGeometryData* out) const
{
    RECT r;
    // The bounds are copied to a local before out is rebuilt, so out may be this very list.
    GetBoundRect(&r);
    out->BuildFrame(r);
}

// Counts the edges crossed by a ray running left from the point; an odd count means inside. In the
// square (0,0), (0,10), (10,10), (10,0) the point (5,5) crosses only the edge at x = 0. Boundary
// hits return at once, and an empty list gives FALSE.
BOOL kvoGeometryData::PtInPolygon(const POINT* pt) const
{
    const int n = GetCount();
    const double px = pt->x, py = pt->y;
    int crossings = 0;
    for (int i = 1; i <= n; ++i) {
        const int cur = i % n;
        const double xp = m_points[size_t(i - 1)].x, yp = m_points[size_t(i - 1)].y;
        const double xi = m_points[size_t(cur)].x, yi = m_points[size_t(cur)].y;
        // A level edge never counts as a crossing; it only matters when the point lies on it. This
        // also keeps the division by yi - yp further down away from zero.
        if (yp == yi) {
            if (py == yp && std::min(xp, xi) <= px && px <= std::max(xp, xi))
                return TRUE;
            continue;
        }
        if (py == yp) {
            if (xp == px)
                return TRUE;
            if (xp > px)
                continue;
            // The ray runs through vertex i - 1: look back past vertices lying on
            // the ray's line to see whether the outline really crosses it.
            for (int k = (i - 2 + n) % n; k != cur; k = (k - 1 + n) % n) {
                const double yk = m_points[size_t(k)].y;
                if (yk == py)
                    continue;
                // Neighbours on opposite sides mean a real crossing, on the same side only a
                // touch. For (5,5) in the diamond (0,5), (5,10), (10,5), (5,0), vertex (0,5) has
                // neighbours at y = 0 and y = 10 and counts once.
                if ((yk < py) != (yi < py))
                    ++crossings;
                break;
            }
            continue;
        }
        // Both ends are excluded: an edge ending on the ray is settled when its end vertex starts
        // the next edge, so no vertex is counted twice.
        if (!(std::min(yp, yi) < py && py < std::max(yp, yi)))
            continue;
        if ((xp < px && xi <= px) || (xp == px && xi < px)) {
            ++crossings;
        } else if (xp == px && xi == px) {
            return TRUE;
        } else if (std::min(xp, xi) < px && px < std::max(xp, xi)) {
            const double x = (py - yp) * (xi - xp) / (yi - yp) + xp;
            if (px > x)
                ++crossings;
            else if (px == x)
                return TRUE;
        }
    }
    return (crossings & 1) ? TRUE : FALSE;
}

void kvoGeometryData::BuildEllipseArc(RECT* rect, int startDeg, int endDeg, int n)
{
    Changed();
    m_points.clear();
    Normalize(rect);
    // Clock degrees to mathematical degrees, both in 0..359.
    const int s = ClockToMathDegrees(startDeg);
    // The end must lie past the start for the sweep to run forward. Clock 0 to 90 becomes 270 and
    // 0, then 270 to 360; equal angles give a full turn.
    int e = ClockToMathDegrees(endDeg);
    if (s >= e)
        e += 360;
    // Radii in thousandths keep the generator's sub-unit precision.
    const float rx = 0.5f * float(int64_t(rect->right) - rect->left) * 1000.0f;
    const float ry = 0.5f * float(int64_t(rect->bottom) - rect->top) * 1000.0f;
    int count = 0;
    const auto pts = kvoLibrary::GetEllipseArcPoints(count, float(s * 0.01745329251994),
                                                     float(e * 0.01745329251994), n, rx, ry, 0.0f);
    const LONG cx = LONG((int64_t(rect->left) + rect->right) / 2);
    const LONG cy = LONG((int64_t(rect->top) + rect->bottom) / 2);
    for (int i = 0; i < count; ++i)
        m_points.push_back(POINT{pts[size_t(i)].x / 1000 + cx, pts[size_t(i)].y / 1000 + cy});
}

void kvoGeometryData::BuildRoundRect(const RECT* rect, int cornerWidth, int cornerHeight)
{
    Changed();
    m_points.clear();
    const int64_t l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // The corner sizes are full ellipse diameters, so a width of 20 gives a radius of 10 units, or
    // 10000 thousandths. The rectangle is not normalised here: the clamps below expect left <
    // right and top < bottom.
    const int64_t w = cornerWidth, h = cornerHeight;
    const float rx = 0.5f * float(w) * 1000.0f;
    const float ry = 0.5f * float(h) * 1000.0f;

    struct Corner {
        int64_t cx, cy;
        float from, to;
        bool clampTop, clampLeft; // else bottom / right
    };
    const Corner corners[4] = {
        {(w + 2 * l) / 2, (h + 2 * t) / 2, 3.1415927f, 4.712389f, true, true},
        {(w + 2 * (r - w)) / 2, (h + 2 * t) / 2, 4.712389f, 6.2831855f, true, false},
        {(w + 2 * (r - w)) / 2, (h + 2 * (b - h)) / 2, 0.0f, 1.5707964f, false, false},
        {(w + 2 * l) / 2, (h + 2 * (b - h)) / 2, 1.5707964f, 3.1415927f, false, true},
    };
    std::vector<POINT> collected;
    collected.reserve(120);
    for (const Corner& c : corners) {
        int count = 0;
        const auto pts = kvoLibrary::GetEllipseArcPoints(count, c.from, c.to, 30, rx, ry, 0.0f);
        for (int i = 0; i < count; ++i) {
            // With left = 0 and a corner width of 20 the centre is 10, so a generated x of -10000
            // lands on 0 and is then clamped to 1.
            int64_t x = pts[size_t(i)].x / 1000 + c.cx;
            int64_t y = pts[size_t(i)].y / 1000 + c.cy;
            // Keep every point one unit inside the rectangle's edges.
            if (c.clampTop) {
                if (y <= t)
                    y = t + 1;
            } else if (y >= b) {
                y = b - 1;
            }
            if (c.clampLeft) {
                if (x <= l)
                    x = l + 1;
            } else if (x >= r) {
                x = r - 1;
            }
            collected.push_back(POINT{LONG(x), LONG(y)});
        }
    }
    // The corners are gathered clockwise from the left end of the top-left arc; reading them
    // backwards stores the outline anticlockwise, the direction BuildFrame uses too.
    m_points.assign(collected.rbegin(), collected.rend());
}

BOOL kvoGeometryData::Write(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    std::vector<BYTE> buf(4 + 8 * m_points.size());
    PutLE32(buf.data(), GetCount());
    BYTE* p = buf.data() + 4;
    for (const POINT& pt : m_points) {
        PutLE32(p, pt.x);
        PutLE32(p + 4, pt.y);
        p += 8;
    }
    try {
        file->Write(buf.data(), UINT(buf.size()));
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoGeometryData::Read(CFile* file, kvoFileHeader*)
{
    Changed();
    if (!file)
        return FALSE;
    try {
        BYTE head[4];
        if (file->Read(head, 4) != 4)
            return FALSE;
        const int32_t n = GetLE32(head);
        if (n < 0)
            return FALSE;
        const ULONGLONG length = file->GetLength(), pos = file->GetPosition();
        const ULONGLONG need = ULONGLONG(n) * 8;
        // Checked before the buffer is allocated, so a damaged count cannot ask for more memory
        // than the file has bytes left. Testing pos first keeps the unsigned subtraction from
        // wrapping.
        if (pos > length || need > length - pos)
            return FALSE;
        std::vector<BYTE> buf(static_cast<size_t>(need));
        const UINT got = need ? file->Read(buf.data(), UINT(need)) : 0;
        // After a short read the complete points are still appended, though the result is FALSE.
        for (UINT i = 0; i + 8 <= got; i += 8)
            m_points.push_back(POINT{GetLE32(&buf[i]), GetLE32(&buf[i + 4])});
        return got == need ? TRUE : FALSE;
    } catch (CException&) {
        return FALSE;
    }
}
