#include "drawing/model/kvoGradientDraw.h"

#include "drawing/model/kvoKeptPixels.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/io/CFile.h"

#include <algorithm>
#include <utility>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Channel(COLORREF c, int i)
{
    return int((c >> (8 * i)) & 0xFF);
}

// trunc towards zero; the strip ratios of a box with no height are infinite,
// and what they would give is no strip at all.
int Trunc(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

bool BandChanged(CDC* dc, COLORREF a, COLORREF b)
{
    if (dc->IsPrinting())
        return a != b;
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += std::abs(Channel(a, i) - Channel(b, i));
    return sum > 3;
}

// a / b in single precision; a box without width or height gives the
// infinity it would (or 0 for nothing over nothing), without dividing by 0.
float Ratio(int a, int b)
{
    if (b != 0)
        return float(a) / float(b);
    if (a == 0)
        return 0.0f;
    return (a > 0) == (b >= 0) ? HUGE_VALF : -HUGE_VALF;
}

// Smallest k in [lo, hi) for which changed(k) holds, or hi. The colour
// channels move one way along a band run, so once a colour differs enough
// from the band's it stays different: a binary search finds each change,
// and the work follows the number of bands, not the width.
template <class Pred>
int64_t FirstChange(int64_t lo, int64_t hi, Pred changed)
{
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (changed(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The steps i in [lo, hi] whose one-unit strip at base + i meets the clip
// box, as columns or as rows; everything when the DC has no clip box.
class StripClip {
public:
    explicit StripClip(CDC* dc)
    {
        if (dc->GetClipBox(&m_box) == ERROR)
            m_box = RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
        if (m_box.left > m_box.right)
            std::swap(m_box.left, m_box.right);
        if (m_box.top > m_box.bottom)
            std::swap(m_box.top, m_box.bottom);
    }
    std::pair<int64_t, int64_t> Columns(int64_t lo, int64_t hi, int64_t base) const
    {
        return {std::max(lo, m_box.left - base - 1), std::min(hi, m_box.right - base)};
    }
    std::pair<int64_t, int64_t> Rows(int64_t lo, int64_t hi, int64_t base) const
    {
        return {std::max(lo, m_box.top - base - 1), std::min(hi, m_box.bottom - base)};
    }

private:
    RECT m_box;
};

// Whether a diagonal band, outline and all, keeps clear of a logical box:
// beyond its bounds, or wholly beyond one of its two long sides.
class BandCull {
public:
    BandCull(CDC* dc, const RECT& limit)
    {
        if (limit.left == INT_MIN)
            return;
        // A band's outline reaches a pixel past its corners, and rounding one more.
        SIZE slack{3, 3};
        dc->DPtoLP(&slack);
        const int64_t gx = std::abs(int64_t(slack.cx)) + 1, gy = std::abs(int64_t(slack.cy)) + 1;
        m_l = std::min<int64_t>(limit.left, limit.right) - gx;
        m_r = std::max<int64_t>(limit.left, limit.right) + gx;
        m_t = std::min<int64_t>(limit.top, limit.bottom) - gy;
        m_b = std::max<int64_t>(limit.top, limit.bottom) + gy;
        m_active = true;
    }
    // band: two points on one side of the box, then two on the other, the
    // long sides running from band[0] to band[3] and from band[1] to band[2].
    bool Misses(const POINT (&band)[4]) const
    {
        if (!m_active)
            return false;
        int64_t l = band[0].x, r = l, t = band[0].y, b = t;
        for (const POINT& p : band) {
            l = std::min<int64_t>(l, p.x);
            r = std::max<int64_t>(r, p.x);
            t = std::min<int64_t>(t, p.y);
            b = std::max<int64_t>(b, p.y);
        }
        if (r < m_l || l > m_r || b < m_t || t > m_b)
            return true;
        return Beyond(band[0], band[3], band[1], band[2]) || Beyond(band[1], band[2], band[0], band[3]);
    }

private:
    static int64_t Side(const POINT& a, const POINT& b, int64_t x, int64_t y)
    {
        const int64_t v = (int64_t(b.x) - a.x) * (y - a.y) - (int64_t(b.y) - a.y) * (x - a.x);
        return v > 0 ? 1 : v < 0 ? -1 : 0;
    }
    // Whether every corner of the box lies strictly on the other side of the
    // line a-b than the band's other side c-d.
    bool Beyond(const POINT& a, const POINT& b, const POINT& c, const POINT& d) const
    {
        const int64_t in = Side(a, b, c.x, c.y), in2 = Side(a, b, d.x, d.y);
        if (in == 0 || in2 != in || (a.x == b.x && a.y == b.y))
            return false;
        for (const auto& [x, y] : {std::pair{m_l, m_t}, std::pair{m_r, m_t}, std::pair{m_l, m_b}, std::pair{m_r, m_b}})
            if (Side(a, b, x, y) != -in)
                return false;
        return true;
    }

    bool m_active = false;
    int64_t m_l = 0, m_t = 0, m_r = 0, m_b = 0;
};

// The strips of one run, filled together as it ends: corner and box
// gradients fill a strip per unit, thousands narrower than a pixel.
class Strips {
public:
    explicit Strips(CDC* dc) : m_dc(dc) {}
    Strips(const Strips&) = delete;
    Strips& operator=(const Strips&) = delete;
    ~Strips() { Flush(); }
    void operator()(int l, int t, int r, int b, COLORREF color)
    {
        m_rects.push_back(RECT{l, t, r, b});
        m_colours.push_back(color);
        // A box of a damaged file, printed without a clip box, may run to
        // millions of strips: they go out a batch at a time.
        if (m_rects.size() >= kBatch)
            Flush();
    }

private:
    static constexpr size_t kBatch = 4096;
    void Flush()
    {
        m_dc->FillRectsColor(m_rects.data(), m_colours.data(), int(m_rects.size()));
        m_rects.clear();
        m_colours.clear();
    }

    CDC* m_dc;
    std::vector<RECT> m_rects;
    std::vector<COLORREF> m_colours;
};

} // namespace

kvoGradientDraw::kvoGradientDraw()
{
    m_dwKind = KVO_FILL_GRADIENT;
}

kvoGradientDraw::kvoGradientDraw(const kvoGradientDraw& other)
    : kvoFillDraw(other), m_crColor1(other.m_crColor1), m_crColor2(other.m_crColor2), m_nType(other.m_nType)
{
}

kvoGradientDraw::~kvoGradientDraw() = default;

COLORREF kvoGradientDraw::ColorAt(COLORREF from, COLORREF to, int p, int n)
{
    COLORREF out = 0;
    for (int i = 0; i < 3; ++i) {
        const int first = Channel(from, i);
        const int d = Channel(to, i) - first;
        // The step in single precision, the product in double: the bands
        // fall where they always fell.
        const float step = n != 0 ? float(d) / float(n) : 0.0f;
        const int v = Trunc(double(first) + double(p) * double(step)) & 0xFF;
        out |= COLORREF(v) << (8 * i);
    }
    return out;
}

void kvoGradientDraw::FillRegion(CDC* dc, CRgn* logical, CRgn* device)
{
    if (!dc || !logical)
        return;
    RECT box;
    logical->GetRgnBox(&box);
    // Diagonal bands are polygons with a one-pixel outline, which falls on
    // other pixels when a rectangular clip cuts it elsewhere: they keep the
    // shape's own clip and skip the bands outside the part being drawn.
    RECT limit{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    if (!dc->IsPrinting() && dc->GetClipBox(&limit) == ERROR)
        limit = RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    kvoFillClip clip(dc, device, m_nType == 7 || m_nType == 8);

    if (m_nType >= 0 && m_nType <= 8) {
        if (m_crColor1 == m_crColor2)
            dc->FillSolidRect(&box, m_crColor1);
        else
            DrawGradient(dc, box.left, box.top, box.right, box.bottom, limit);
    }
}

bool kvoGradientDraw::KeptKey(const RECT& box, std::string* key, kvoKeptDrawing* how) const
{
    if (m_nType < 0 || m_nType > 8 || m_crColor1 == m_crColor2)
        return false;
    // Diagonal bands are outlined with a one-pixel pen; the painter scan
    // converts each whole wherever a band of the paint cuts it.
    const bool diagonal = m_nType == 7 || m_nType == 8;
    how->cutAlike = !diagonal;
    how->acrossBands = diagonal;
    *key = "gradient";
    for (const long v : {long(m_nType), long(m_crColor1), long(m_crColor2), long(box.left), long(box.top),
                         long(box.right), long(box.bottom)})
        kvoAppendKey(*key, v);
    return true;
}

void kvoGradientDraw::DrawGradient(CDC* dc, int left, int top, int right, int bottom, const RECT& limit)
{
    // Boxes of damaged files are cut to a range where every band sum and the
    // doubled band count of the diagonal kinds fit an int; no page comes near.
    constexpr int kBoxLimit = INT_MAX / 4;
    left = std::clamp(left, -kBoxLimit, kBoxLimit);
    top = std::clamp(top, -kBoxLimit, kBoxLimit);
    right = std::clamp(right, -kBoxLimit, kBoxLimit);
    bottom = std::clamp(bottom, -kBoxLimit, kBoxLimit);
    const int mapMode = dc->GetMapMode();
    const CPoint winOrg = dc->GetWindowOrg(), vpOrg = dc->GetViewportOrg();
    const CSize winExt = dc->GetWindowExt(), vpExt = dc->GetViewportExt();
    const COLORREF bk = dc->GetBkColor();

    const int W = right - left, H = bottom - top;
    switch (m_nType) {
    case 0:
        ColumnBands(dc, left, top, right, bottom, m_crColor1, m_crColor2, W);
        break;
    case 1:
        ColumnBands(dc, left, top, left + W / 2, bottom, m_crColor1, m_crColor2, W / 2);
        ColumnBands(dc, left + W / 2, top, right, bottom, m_crColor2, m_crColor1, W - W / 2);
        break;
    case 2:
        RowBands(dc, left, top, right, bottom, m_crColor1, m_crColor2, H);
        break;
    case 3:
        RowBands(dc, left, top, right, top + H / 2, m_crColor1, m_crColor2, H / 2);
        RowBands(dc, left, top + H / 2, right, bottom, m_crColor2, m_crColor1, H - H / 2);
        break;
    case 4:
    case 5:
        CornerStrips(dc, left, top, right, bottom, m_nType == 5);
        break;
    case 6:
        BoxStrips(dc, left, top, right, bottom);
        break;
    case 7:
    case 8:
        DiagonalBands(dc, left, top, right, bottom, m_nType == 8, limit);
        break;
    default:
        break;
    }

    dc->SetMapMode(mapMode);
    dc->SetWindowExt(winExt);
    dc->SetViewportExt(vpExt);
    dc->SetWindowOrg(winOrg);
    dc->SetViewportOrg(vpOrg);
    dc->SetBkColor(bk);
}

void kvoGradientDraw::ColumnBands(CDC* dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to,
                                  int n)
{
    Strips strip(dc);
    // The span that ends at a change takes the colour that starts the next
    // band, as it always has.
    COLORREF current = from;
    int bandStart = left;
    const int64_t count = int64_t(right) - left;
    auto changed = [&](int64_t i) { return BandChanged(dc, ColorAt(from, to, int(i), n), current); };
    for (int64_t i = FirstChange(0, count, changed); i < count; i = FirstChange(i + 1, count, changed)) {
        current = ColorAt(from, to, int(i), n);
        strip(bandStart, top, int(left + i), bottom, current);
        bandStart = int(left + i);
    }
    strip(bandStart, top, right, bottom, count > 0 ? ColorAt(from, to, int(count - 1), n) : from);
}

void kvoGradientDraw::RowBands(CDC* dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to, int n)
{
    Strips strip(dc);
    COLORREF current = from;
    int bandStart = top;
    const int64_t count = int64_t(bottom) - top;
    auto changed = [&](int64_t i) { return BandChanged(dc, ColorAt(from, to, int(i), n), current); };
    for (int64_t i = FirstChange(0, count, changed); i < count; i = FirstChange(i + 1, count, changed)) {
        current = ColorAt(from, to, int(i), n);
        strip(left, bandStart, right, int(top + i), current);
        bandStart = int(top + i);
    }
    strip(left, bandStart, right, bottom, count > 0 ? ColorAt(from, to, int(count - 1), n) : from);
}

void kvoGradientDraw::CornerStrips(CDC* dc, int left, int top, int right, int bottom, bool topRight)
{
    Strips strip(dc);
    const int W = right - left, H = bottom - top;
    const float a = Ratio(W, H), b = Ratio(H, W);
    const COLORREF c1 = m_crColor1, c2 = m_crColor2;
    // Strips one unit across: only those inside the clip box are drawn.
    const StripClip clip(dc);
    if (!topRight) {
        // Columns above the diagonal from the top-left corner, rows below it.
        strip(left, top, left + 1, top + 1, c1);
        for (auto [i0, i1] = clip.Columns(0, int64_t(W) - 1, left); i0 <= i1; ++i0) {
            const int i = int(i0);
            const int k = Trunc(double(i) * double(b));
            strip(left + i, top, left + i + 1, std::min(bottom, top + 1 + k), ColorAt(c1, c2, k, H));
        }
        strip(left, top, std::min(right, left + W + 1), top + 1, c1);
        for (auto [j0, j1] = clip.Rows(0, int64_t(H) - 1, top); j0 <= j1; ++j0) {
            const int j = int(j0);
            const int k = Trunc(double(j) * double(a));
            strip(left, top + j, std::min(right, left + 1 + k), top + j + 1, ColorAt(c1, c2, k, W));
        }
        return;
    }
    for (auto [i0, i1] = clip.Columns(0, int64_t(W) - 1, left); i0 <= i1; ++i0) {
        const int i = int(i0);
        const int k = Trunc(double(i) * double(b));
        strip(left + i, top, left + i + 1, std::min(bottom, bottom - k + 1), ColorAt(c1, c2, H - k, H));
    }
    for (auto [j0, j1] = clip.Rows(0, int64_t(H) - 1, top); j0 <= j1; ++j0) {
        const int j = int(j0);
        const int k = Trunc(double(j) * double(a));
        strip(std::max(left, right - k - 1), top + j, right, top + j + 1, ColorAt(c1, c2, k, W));
    }
}

void kvoGradientDraw::BoxStrips(CDC* dc, int left, int top, int right, int bottom)
{
    Strips strip(dc);
    const int W = right - left, H = bottom - top;
    const int hw = W / 2, hh = H / 2;
    const float r = Ratio(hw, hh);
    const double rd = double(r);
    const COLORREF c1 = m_crColor1, c2 = m_crColor2;
    // Strips one unit across: only those inside the clip box are drawn.
    const StripClip clip(dc);
    auto x = [&](int step) { return ColorAt(c1, c2, step, hw); };
    auto y = [&](int step) { return ColorAt(c1, c2, step, hh); };
    // How far a column's strip starts below the edge, and a row's strip in from the side.
    auto down = [&](int i) { return Trunc(rd != 0 ? i / rd : 0.0); };
    auto across = [&](int j) { return Trunc(j * rd); };
    // Each quarter is split by its diagonal; every strip runs from the outer
    // edge towards the centre lines and takes its distance from that edge.
    for (auto [i0, i1] = clip.Columns(0, hw, left); i0 <= i1; ++i0) { // top-left columns
        const int i = int(i0);
        strip(left + i, top + down(i), left + i + 1, top + hh, x(i));
    }
    for (auto [j0, j1] = clip.Rows(0, hh, top); j0 <= j1; ++j0) { // top-left rows
        const int j = int(j0);
        strip(left + across(j), top + j, left + hw, top + j + 1, y(j));
    }
    for (auto [i0, i1] = clip.Columns(0, int64_t(W) - hw - 1, int64_t(left) + hw); i0 <= i1; ++i0) { // top-right columns
        const int i = int(i0);
        strip(left + hw + i, top + hh - down(i), left + hw + i + 1, top + hh, x(hw - i));
    }
    for (auto [j0, j1] = clip.Rows(0, int64_t(hh) - 1, top); j0 <= j1; ++j0) { // top-right rows
        const int j = int(j0);
        strip(left + hw, top + j, right - across(j), top + j + 1, y(j));
    }
    for (auto [i0, i1] = clip.Columns(0, hw, left); i0 <= i1; ++i0) { // bottom-left columns
        const int i = int(i0);
        strip(left + i, top + hh, left + i + 1, bottom - down(i), x(i));
    }
    for (auto [j0, j1] = clip.Rows(0, int64_t(H) - hh - 1, int64_t(top) + hh); j0 <= j1; ++j0) { // bottom-left rows
        const int j = int(j0);
        strip(left + hw - across(j), top + hh + j, left + hw, top + hh + j + 1, y(hh - j));
    }
    for (auto [i0, i1] = clip.Columns(0, int64_t(W) - hw - 1, int64_t(left) + hw); i0 <= i1; ++i0) { // bottom-right columns
        const int i = int(i0);
        strip(left + hw + i, top + hh, left + hw + i + 1, top + hh + down(i) + 1, x(hw - i));
    }
    for (auto [j0, j1] = clip.Rows(0, int64_t(H) - hh - 1, int64_t(top) + hh); j0 <= j1; ++j0) { // bottom-right rows
        const int j = int(j0);
        strip(left + hw, top + hh + j, left + hw + across(j) + 1, top + hh + j + 1, y(hh - j));
    }
}

void kvoGradientDraw::DiagonalBands(CDC* dc, int left, int top, int right, int bottom, bool fromBottom,
                                    const RECT& limit)
{
    const int W = right - left, H = bottom - top;
    const int m = std::min(W, H), longer = std::max(W, H);
    const int n = 2 * m;
    const int y0 = fromBottom ? bottom : top;
    const int s = fromBottom ? -1 : 1;
    const COLORREF c1 = m_crColor1, c2 = m_crColor2;

    const BandCull outside(dc, limit);
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 fills the triangle at the start corner, pass 1 the other.
        const int edge = pass == 0 ? y0 : (fromBottom ? top : bottom);
        const int side = pass == 0 ? left : right;
        const int offset = pass == 0 ? 0 : m;
        int prevX = 0, prevY = 0, prevQ = 0;
        COLORREF last = ColorAt(c1, c2, offset, n);
        auto qAt = [&](int64_t counter) { return longer > 0 ? int(counter * m / longer) : 0; };
        auto changed = [&](int64_t counter) {
            const int q = qAt(counter);
            return q != prevQ && BandChanged(dc, ColorAt(c1, c2, q + offset, n), last);
        };
        for (int64_t step = FirstChange(0, longer, changed); step <= longer;
             step = step < longer ? FirstChange(step + 1, longer, changed) : int64_t(longer) + 1) {
            const int counter = int(step);
            const int q = qAt(counter);
            const int x = W >= H ? counter : q;
            const int y = W >= H ? q : counter;
            const COLORREF color = ColorAt(c1, c2, q + offset, n);
            const POINT band[4] = {
                {left + prevX, edge}, {left + x, edge}, {side, y0 + s * y}, {side, y0 + s * prevY}};
            if (outside.Misses(band)) {
                prevX = x;
                prevY = y;
                prevQ = q;
                last = color;
                continue;
            }
            CPen pen(PS_SOLID, 1, color);
            CBrush brush(color);
            CPen* p = dc->SelectObject(&pen);
            CBrush* b = dc->SelectObject(&brush);
            if (!oldPen) {
                oldPen = p;
                oldBrush = b;
            }
            dc->Polygon(band, 4);
            dc->SelectObject(oldPen);
            dc->SelectObject(oldBrush);
            prevX = x;
            prevY = y;
            prevQ = q;
            last = color;
        }
    }
}

kvoFillDraw* kvoGradientDraw::Clone()
{
    return new kvoGradientDraw(*this);
}

BOOL kvoGradientDraw::Write(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    const uint32_t words[4] = {m_dwKind, uint32_t(m_nType), m_crColor1, m_crColor2};
    try {
        WriteWords(file, words, 4);
    } catch (CException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL kvoGradientDraw::Read(CFile* file, kvoFileHeader*)
{
    if (!file)
        return FALSE;
    uint32_t words[3];
    try {
        if (!ReadWords(file, words, 3))
            return FALSE;
    } catch (CException&) {
        return FALSE;
    }
    m_nType = int32_t(words[0]);
    m_crColor1 = words[1];
    m_crColor2 = words[2];
    return TRUE;
}
