#include "drawing/model/kvoGradientDraw.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/io/CFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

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

void Strip(CDC* dc, int l, int t, int r, int b, COLORREF color)
{
    CBrush brush(color);
    RECT rc{l, t, r, b};
    dc->FillRect(&rc, &brush);
}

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
    const bool preview = BeginRegionClip(dc, device);

    if (m_nType >= 0 && m_nType <= 8) {
        if (m_crColor1 == m_crColor2)
            dc->FillSolidRect(&box, m_crColor1);
        else
            DrawGradient(dc, box.left, box.top, box.right, box.bottom);
    }

    EndRegionClip(dc, preview);
}

void kvoGradientDraw::DrawGradient(CDC* dc, int left, int top, int right, int bottom)
{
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
        DiagonalBands(dc, left, top, right, bottom, m_nType == 8);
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
    // The span that ends at a change takes the colour that starts the next
    // band, as it always has.
    COLORREF current = from, last = from;
    int bandStart = left;
    for (int i = 0; i < right - left; ++i) {
        last = ColorAt(from, to, i, n);
        if (BandChanged(dc, last, current)) {
            Strip(dc, bandStart, top, left + i, bottom, last);
            bandStart = left + i;
            current = last;
        }
    }
    Strip(dc, bandStart, top, right, bottom, last);
}

void kvoGradientDraw::RowBands(CDC* dc, int left, int top, int right, int bottom, COLORREF from, COLORREF to, int n)
{
    COLORREF current = from, last = from;
    int bandStart = top;
    for (int i = 0; i < bottom - top; ++i) {
        last = ColorAt(from, to, i, n);
        if (BandChanged(dc, last, current)) {
            Strip(dc, left, bandStart, right, top + i, last);
            bandStart = top + i;
            current = last;
        }
    }
    Strip(dc, left, bandStart, right, bottom, last);
}

void kvoGradientDraw::CornerStrips(CDC* dc, int left, int top, int right, int bottom, bool topRight)
{
    const int W = right - left, H = bottom - top;
    const float a = Ratio(W, H), b = Ratio(H, W);
    const COLORREF c1 = m_crColor1, c2 = m_crColor2;
    if (!topRight) {
        // Columns above the diagonal from the top-left corner, rows below it.
        Strip(dc, left, top, left + 1, top + 1, c1);
        for (int i = 0; i < W; ++i) {
            const int k = Trunc(double(i) * double(b));
            Strip(dc, left + i, top, left + i + 1, std::min(bottom, top + 1 + k), ColorAt(c1, c2, k, H));
        }
        Strip(dc, left, top, std::min(right, left + W + 1), top + 1, c1);
        for (int j = 0; j < H; ++j) {
            const int k = Trunc(double(j) * double(a));
            Strip(dc, left, top + j, std::min(right, left + 1 + k), top + j + 1, ColorAt(c1, c2, k, W));
        }
        return;
    }
    for (int i = 0; i < W; ++i) {
        const int k = Trunc(double(i) * double(b));
        Strip(dc, left + i, top, left + i + 1, std::min(bottom, bottom - k + 1), ColorAt(c1, c2, H - k, H));
    }
    for (int j = 0; j < H; ++j) {
        const int k = Trunc(double(j) * double(a));
        Strip(dc, std::max(left, right - k - 1), top + j, right, top + j + 1, ColorAt(c1, c2, k, W));
    }
}

void kvoGradientDraw::BoxStrips(CDC* dc, int left, int top, int right, int bottom)
{
    const int W = right - left, H = bottom - top;
    const int hw = W / 2, hh = H / 2;
    const float r = Ratio(hw, hh);
    const double rd = double(r);
    const COLORREF c1 = m_crColor1, c2 = m_crColor2;
    auto x = [&](int step) { return ColorAt(c1, c2, step, hw); };
    auto y = [&](int step) { return ColorAt(c1, c2, step, hh); };
    // How far a column's strip starts below the edge, and a row's strip in from the side.
    auto down = [&](int i) { return Trunc(rd != 0 ? i / rd : 0.0); };
    auto across = [&](int j) { return Trunc(j * rd); };
    // Each quarter is split by its diagonal; every strip runs from the outer
    // edge towards the centre lines and takes its distance from that edge.
    for (int i = 0; i <= hw; ++i) // top-left columns
        Strip(dc, left + i, top + down(i), left + i + 1, top + hh, x(i));
    for (int j = 0; j <= hh; ++j) // top-left rows
        Strip(dc, left + across(j), top + j, left + hw, top + j + 1, y(j));
    for (int i = 0; i <= W - hw - 1; ++i) // top-right columns
        Strip(dc, left + hw + i, top + hh - down(i), left + hw + i + 1, top + hh, x(hw - i));
    for (int j = 0; j <= hh - 1; ++j) // top-right rows
        Strip(dc, left + hw, top + j, right - across(j), top + j + 1, y(j));
    for (int i = 0; i <= hw; ++i) // bottom-left columns
        Strip(dc, left + i, top + hh, left + i + 1, bottom - down(i), x(i));
    for (int j = 0; j <= H - hh - 1; ++j) // bottom-left rows
        Strip(dc, left + hw - across(j), top + hh + j, left + hw, top + hh + j + 1, y(hh - j));
    for (int i = 0; i <= W - hw - 1; ++i) // bottom-right columns
        Strip(dc, left + hw + i, top + hh, left + hw + i + 1, top + hh + down(i) + 1, x(hw - i));
    for (int j = 0; j <= H - hh - 1; ++j) // bottom-right rows
        Strip(dc, left + hw, top + hh + j, left + hw + across(j) + 1, top + hh + j + 1, y(hh - j));
}

void kvoGradientDraw::DiagonalBands(CDC* dc, int left, int top, int right, int bottom, bool fromBottom)
{
    const int W = right - left, H = bottom - top;
    const int m = std::min(W, H), longer = std::max(W, H);
    const int n = 2 * m;
    const int y0 = fromBottom ? bottom : top;
    const int s = fromBottom ? -1 : 1;
    const COLORREF c1 = m_crColor1, c2 = m_crColor2;

    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 fills the triangle at the start corner, pass 1 the other.
        const int edge = pass == 0 ? y0 : (fromBottom ? top : bottom);
        const int side = pass == 0 ? left : right;
        const int offset = pass == 0 ? 0 : m;
        int prevX = 0, prevY = 0, prevQ = 0;
        COLORREF last = ColorAt(c1, c2, offset, n);
        for (int counter = 0; counter <= longer; ++counter) {
            const int q = longer > 0 ? int(int64_t(counter) * m / longer) : 0;
            const int x = W >= H ? counter : q;
            const int y = W >= H ? q : counter;
            const COLORREF color = ColorAt(c1, c2, q + offset, n);
            const bool atEnd = counter == longer;
            if (!atEnd && (q == prevQ || !BandChanged(dc, color, last)))
                continue;
            const POINT band[4] = {
                {left + prevX, edge}, {left + x, edge}, {side, y0 + s * y}, {side, y0 + s * prevY}};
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
