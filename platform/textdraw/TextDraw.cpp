// The text calls of the library.
#include "platform/textdraw/TextDrawParams.h"

#include "platform/gdi/CDC.h"
#include "platform/textdraw/TextLayout.h"
#include "platform/textdraw/TextPaint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

using namespace textdraw;

namespace {

// Clamps first, because converting a double beyond the integer's range is undefined.
LONG ToLong(double v)
{
    return LONG(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// The occupied box in whole logical units, grown outwards.
RECT Outer(const QRectF& r)
{
    // Absorbs rounding noise: a right edge of 100.0000001 stays 100 instead of growing to 101.
    constexpr double eps = 1e-6;
    return RECT{ToLong(std::floor(r.left() + eps)), ToLong(std::floor(r.top() + eps)),
                ToLong(std::ceil(r.right() - eps)), ToLong(std::ceil(r.bottom() - eps))};
}

// Compares sizes only; position and rotation play no part.
bool FitsRect(const Layout& L)
{
    constexpr double eps = 1e-6;
    return L.occupied.width() <= L.rect.width() + eps && L.occupied.height() <= L.rect.height() + eps;
}

} // namespace

int qelDrawText(TextDrawParams* params, int /*flag*/)
{
    if (!params || !params->dc)
        return 0;
    return DrawLayout(params->dc, LayoutText(*params), params->underline);
}

int qelGetDrawRect(TextDrawParams* params)
{
    if (!params)
        return 0;
    Layout L = LayoutText(*params);
    RECT& r = params->rect;
    // Without text or a positive size the box collapses to the rectangle's top-left corner, and
    // the call still returns 1.
    if (!L.valid) {
        const LONG l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
        r = RECT{l, t, l, t};
        return 1;
    }
    RECT o = Outer(L.occupied);
    // A column box of 80, 10, 100, 210 becomes 80, 10, 280, 30. The sums are done in double so
    // that they cannot overflow before the clamp.
    if (L.vertical)
        o = RECT{o.left, o.top, ToLong(double(o.left) + (double(o.bottom) - o.top)),
                 ToLong(double(o.top) + (double(o.right) - o.left))};
    r = o;
    return 1;
}

int qelGetFitSize(TextDrawParams* params)
{
    if (!params || !params->text || params->charWidth <= 0 || params->charHeight <= 0)
        return 0;
    TextDrawParams probe = *params;
    const double ratio = double(params->charWidth) / params->charHeight;
    auto fits = [&](int height) {
        probe.charHeight = height;
        // At least 1, since LayoutText rejects a zero width.
        probe.charWidth = std::max(1, int(std::lround(height * ratio)));
        Layout L = LayoutText(probe);
        return L.valid && FitsRect(L);
    };
    // Sizes beyond the rectangle's longer side can never fit.
    const RECT& r = params->rect;
    // Widened to 64 bits, as the difference of two extreme coordinates overflows a LONG.
    const long long side = std::max(std::llabs(1LL * r.right - r.left), std::llabs(1LL * r.bottom - r.top));
    int hi = int(std::min<long long>(side, kMaxCharSize));
    int lo = 0;
    while (lo < hi) {
        // Rounds up so that the search ends: with lo 4 and hi 5, rounding down would try 4 for
        // ever. The search relies on smaller sizes fitting whenever a larger one does.
        int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo <= 0)
        return 0;
    params->charHeight = lo;
    // Same rounding as in fits, so the stored pair is the one that was tested.
    params->charWidth = std::max(1, int(std::lround(lo * ratio)));
    return lo;
}

int qelGetCharPos(TextDrawParams* params, int x, int y)
{
    if (!params)
        return -1;
    Layout L = LayoutText(*params);
    if (!L.valid)
        return -1;
    // Turning the point back once lets it be compared with the unrotated cells.
    const QPointF p = L.FromPage(QPointF(x, y));
    for (const LaidGlyph& g : L.glyphs) {
        const QRectF& c = g.cell;
        // Right and bottom edges are excluded, so a point on a shared edge belongs to the next
        // cell and a zero-width cell never matches. Where narrow spacing makes cells overlap, the
        // earlier character wins.
        if (p.x() >= c.left() && p.x() < c.right() && p.y() >= c.top() && p.y() < c.bottom())
            return g.byteOffset;
    }
    return -1;
}
