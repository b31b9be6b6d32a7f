/*
 * Plane geometry on integer coordinates for drawing code, plus a search for an unused numbered
 * file name. Clock degrees, 0 straight up and growing clockwise with y pointing down, link the
 * line and ellipse angles, which both end in ClockAngle, to GetPolarPoint, which turns such an
 * angle back into a point. GetEllipseArcPoints takes radians instead. The functions can be called
 * in any order; the one state kept between calls is the name buffer in GetUniqueFileName.
 */
#include "drawing/model/kvoLibrary.h"

#include "drawing/model/FloatToInt.h"
#include "platform/io/CFile.h"
#include "platform/text/Cp932.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A hair below pi/180, so a quotient meant to be a whole degree lands just above it and survives
// truncation: straight up gives 90, not 89.
constexpr double kDegToRad = 0.01745329251994;
constexpr float kDegToRadF = 0.017453292f;

// Steps 2-4 of the line angle: a direction to clock degrees.
double ClockAngle(double dx, double dy)
{
    // The negative divisor turns atan2's angle, clockwise on a y-down plane, into a
    // counterclockwise one from -180 to 180.
    const int t = TruncToInt(std::atan2(dy, dx) / -kDegToRad);
    int r = (90 - t) % 360;
    // Only directions up and to the left come out negative: (-1, -1) gives t = 135, r = -45, hence
    // 315.
    if (r < 0)
        r += 360;
    return r;
}

// Walks from the start because the trail byte of a double-byte character can itself be 0x5C;
// looking at the last byte alone would take it for a separator.
bool EndsWithBackslash(const std::string& s)
{
    bool last = false;
    for (size_t i = 0; i < s.size();) {
        if (IsDBCSLeadByte(BYTE(s[i])) && i + 1 < s.size()) {
            last = false;
            i += 2;
        } else {
            last = s[i] == '\\';
            ++i;
        }
    }
    return last;
}

} // namespace

// Two equal points give 90, as atan2(0, 0) is 0.
double kvoLibrary::GetLineAngle(const POINT& from, const POINT& to)
{
    return ClockAngle(double(int64_t(to.x) - from.x), double(int64_t(to.y) - from.y));
}

// Puts the caller's bounds in order as a side effect. With bounds 0, 0, 200, 100 and p (150, 0),
// dx shrinks from 50 to 25 and dy is -50, which gives 27 where the unscaled direction would give
// 45.
double kvoLibrary::GetEllipseAngle(RECT& bounds, const POINT& p)
{
    if (bounds.left > bounds.right)
        std::swap(bounds.left, bounds.right);
    if (bounds.top > bounds.bottom)
        std::swap(bounds.top, bounds.bottom);
    const int64_t cx = (int64_t(bounds.left) + bounds.right) / 2;
    const int64_t cy = (int64_t(bounds.top) + bounds.bottom) / 2;
    const double width = double(int64_t(bounds.right) - bounds.left);
    const double height = double(int64_t(bounds.bottom) - bounds.top);
    // The ellipse is squeezed onto a circle of the rectangle's height.
    const int dx = TruncToInt(double(p.x - cx) * (height / width));
    return ClockAngle(dx, double(p.y - cy));
}

POINT kvoLibrary::GetPolarPoint(int cx, int cy, int angle, int radius)
{
    const float a = float(angle - 90) * kDegToRadF;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return POINT{TruncToInt(double(cx) + TruncToInt(double(c) * radius)),
                 TruncToInt(double(cy) + TruncToInt(double(s) * radius))};
}

// Treats both pairs as endless lines, so the point may lie outside either segment. (0,0)-(10,10)
// with (0,10)-(10,0) has slopes 1 and -1 and offsets 0 and 10, giving (5, 5).
POINT kvoLibrary::GetLineIntersection(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    // The 0 for a vertical line only avoids dividing by zero; the tests below take x straight from
    // that line.
    const double m1 = x1 == x2 ? 0.0 : double(int64_t(y2) - y1) / double(int64_t(x2) - x1);
    const double m2 = x3 == x4 ? 0.0 : double(int64_t(y4) - y3) / double(int64_t(x4) - x3);
    const double b2 = y4 - m2 * x4;
    const double b1 = y2 - m1 * x2;
    if (x1 == x2)
        return POINT{x1, TruncToInt(m2 * x1 + b2)};
    if (x3 == x4)
        return POINT{x3, TruncToInt(m1 * x3 + b1)};
    if (y1 == y2)
        return POINT{TruncToInt((y1 - b2) / m2), y1};
    if (y3 == y4)
        return POINT{TruncToInt((y3 - b1) / m1), y3};
    const int x = TruncToInt((b2 - b1) / (m1 - m2));
    return POINT{x, TruncToInt(m2 * x + b2)};
}

BOOL kvoLibrary::SegmentsIntersect(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const auto outside = [](int a1, int a2, int b1, int b2) {
        const int lo = std::min(a1, a2), hi = std::max(a1, a2);
        return (b1 > hi && b2 > hi) || (b1 < lo && b2 < lo);
    };
    // Also needed for segments on one common line: all four products below are then 0, and only
    // this test tells separate ones from overlapping ones.
    if (outside(x1, x2, x3, x4) || outside(y1, y2, y3, y4))
        return FALSE;
    // 64-bit products: the sign tests must not wrap on large coordinates.
    const auto sameSide = [](int64_t a, int64_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); };
    const int64_t X1 = x1, Y1 = y1, X2 = x2, Y2 = y2, X3 = x3, Y3 = y3, X4 = x4, Y4 = y4;
    const int64_t d1 = (Y3 - Y1) * (X1 - X2) + (X1 - X3) * (Y1 - Y2);
    const int64_t d2 = (Y4 - Y1) * (X1 - X2) + (X1 - X4) * (Y1 - Y2);
    // A zero means an end lies on the other line and is not a miss, so touching segments count as
    // intersecting.
    if (sameSide(d1, d2))
        return FALSE;
    const int64_t e1 = (Y1 - Y3) * (X3 - X4) + (X3 - X1) * (Y3 - Y4);
    const int64_t e2 = (Y2 - Y3) * (X3 - X4) + (X3 - X2) * (Y3 - Y4);
    if (sameSide(e1, e2))
        return FALSE;
    return TRUE;
}

BOOL kvoLibrary::IsPointNearLine(int px, int py, int x1, int y1, int x2, int y2, int width)
{
    const int half = width / 2;
    const bool inX = std::min(x1, x2) < px && px < std::max(x1, x2);
    const bool inY = std::min(y1, y2) < py && py < std::max(y1, y2);
    // Also turns away a segment of no length, which would make the divisor below 0.
    if (!inX && !inY)
        return FALSE;
    const int64_t A = int64_t(y2) - y1;
    const int64_t B = int64_t(x1) - x2;
    const int64_t C = int64_t(y2) * x1 - int64_t(y1) * x2;
    const double distance = std::fabs(double(py * B + px * A - C)) / std::sqrt(double(A * A + B * B));
    // Halving drops the odd unit and the comparison is strict: width 5 accepts distances under 2,
    // widths 0 and 1 accept nothing.
    return half > distance ? TRUE : FALSE;
}

double kvoLibrary::GetDistance(int x1, int y1, int x2, int y2)
{
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    return std::sqrt(double(dx * dx + dy * dy));
}

// Only the proportions of r matter, and the result is measured from the frame's top-left corner,
// not offset by frame.left and top. A 400 x 200 r in a 100 x 100 frame becomes 100 x 50 at (0,
// 25).
void kvoLibrary::FitRectKeepAspect(RECT& r, const RECT& frame)
{
    const double ratio = double(int64_t(r.right) - r.left) / double(int64_t(r.bottom) - r.top);
    const int fw = frame.right - frame.left;
    const int fh = frame.bottom - frame.top;
    int w = TruncToInt(fh * ratio);
    int h = fh;
    if (w > fw) {
        h = TruncToInt(fw / ratio);
        w = fw;
    }
    r.left = (fw - w) / 2;
    r.top = (fh - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
}

// Returns the bare name, without folder or extension, in a static buffer that the next successful
// call overwrites. Numbers run from start + 1 to 10000; NULL when all are taken. No file is
// created, so the name is not reserved.
const char* kvoLibrary::GetUniqueFileName(const char* folder, const char* base, const char* extension, int start)
{
    static char result[262];
    if (!folder)
        return nullptr;
    std::string dir = folder;
    if (!EndsWithBackslash(dir))
        dir += '\\';
    const std::string stem = base ? base : "";
    const std::string ext = extension ? extension : "";
    for (int64_t i = int64_t(start) + 1; i <= 10000; ++i) {
        const std::string name = stem + std::to_string(i);
        const CString path(dir + name + "." + ext);
        struct stat st;
        // lstat does not follow links, so a link whose target is gone still counts as taken.
        if (::lstat(OsPath(path).c_str(), &st) == 0)
            continue;
        // A name that does not fit the result buffer cannot be handed out.
        if (name.size() >= sizeof(result))
            return nullptr;
        std::memcpy(result, name.c_str(), name.size() + 1);
        return result;
    }
    return nullptr;
}

std::unique_ptr<POINT[]> kvoLibrary::GetEllipseArcPoints(int& count, float start, float end, int n, float rx,
                                                        float ry, float rotation)
{
    count = 0;
    // Both end points are always emitted, so fewer than two cannot be honoured.
    if (n < 2)
        return nullptr;
    const float cr = std::cos(rotation);
    const float sr = std::sin(rotation);
    auto pts = std::make_unique<POINT[]>(size_t(n));
    const auto put = [&](float a) {
        const float x0 = std::cos(a) * rx;
        const float y0 = std::sin(a) * ry;
        pts[size_t(count++)] = POINT{TruncToInt(x0 * cr - y0 * sr), TruncToInt(x0 * sr + y0 * cr)};
    };
    // n points have n - 1 gaps: from 0 to 3 with n = 4 the step is 1.
    const float step = (end - start) / float(n - 1);
    put(start);
    // The count limit keeps the last slot for the end point even if rounding in the summed angle
    // leaves a just below end. When end is not above start, only the two end points are emitted,
    // so callers must go by count, not n.
    for (float a = start + step; a < end && count < n - 1; a += step)
        put(a);
    put(end);
    return pts;
}
