/*
 * Plain rectangle tests and set operations on half-open coordinates, which the CRect methods
 * forward to.
 */
#include "platform/base/Geometry.h"

#include <algorithm>

// A reversed rectangle counts as empty too, not just one of zero width or height.
BOOL IsRectEmpty(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

BOOL PtInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The result is worked out before dst is written, so dst may be a or b. Rectangles that only touch
// give FALSE.
BOOL IntersectRect(RECT* dst, const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top),
           std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(r)) {
        *dst = RECT{};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

// Gives the bounding box, gaps included; an empty operand is ignored, wherever it lies.
BOOL UnionRect(RECT* dst, const RECT& a, const RECT& b)
{
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{};
        return FALSE;
    }
    if (ea) {
        *dst = b;
        return TRUE;
    }
    if (eb) {
        *dst = a;
        return TRUE;
    }
    *dst = RECT{std::min(a.left, b.left), std::min(a.top, b.top),
                std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    return TRUE;
}

BOOL EqualRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}
