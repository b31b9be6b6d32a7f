#include "platform/textdraw/TextPaint.h"

#include "platform/gdi/CDC.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace textdraw {

namespace {

bool Fits(long long v)
{
    return v > INT_MIN / 2 && v < INT_MAX / 2;
}

// Escapement of a glyph turned `degrees` clockwise on a y-down page.
int EscapementOf(double degrees)
{
    long e = std::lround(-degrees * 10.0) % 3600;
    return int(e);
}

void MakeFont(CFont& font, const Layout& L, const FineMapping& fine, bool across, double degrees)
{
    const double em = across ? L.charWidth : L.charHeight;
    const double other = across ? L.charHeight : L.charWidth;
    LOGFONTA lf;
    lf.lfHeight = -std::max(1, fine.Len(em));
    // A width only when the characters are not square: the platform then
    // stretches the face so that its average width is lfWidth.
    lf.lfWidth = L.charWidth != L.charHeight ? std::max(1, fine.Len(other * L.face.avgWidth)) : 0;
    lf.lfEscapement = lf.lfOrientation = EscapementOf(degrees);
    lf.lfWeight = L.font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = L.font.italic ? 1 : 0;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    const std::string face = L.font.families.isEmpty() ? std::string() : Utf8ToCp932(L.font.families.front().toStdString());
    int n = Cp932SafeCut(face, LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face.data(), size_t(n));
    lf.lfFaceName[n] = '\0';
    font.CreateFontIndirect(&lf);
}

// A band of thickness t along [s0, s1] at `cross`, in the layout frame.
std::vector<QPointF> Band(bool vertical, double s0, double s1, double cross, double t)
{
    const double c0 = cross - t / 2, c1 = cross + t / 2;
    if (!vertical)
        return {{s0, c0}, {s1, c0}, {s1, c1}, {s0, c1}};
    return {{c0, s0}, {c1, s0}, {c1, s1}, {c0, s1}};
}

std::vector<std::vector<QPointF>> UnderlineShapes(const Layout& L, const LaidLine& line, int kind, double minThickness)
{
    std::vector<std::vector<QPointF>> out;
    const double s0 = line.start, s1 = line.end;
    if (s1 <= s0)
        return out;
    const bool v = L.vertical;
    const double unit = v ? L.charWidth : L.charHeight;
    const double t = std::max(unit / 16.0, minThickness);
    // Below the em box, or beside the column on its right.
    const double edge = line.crossEnd;
    std::vector<double> pattern;
    switch (kind) {
    case kUnderlineSolid:
        out.push_back(Band(v, s0, s1, edge + t, t));
        return out;
    case kUnderlineDouble: {
        const double thin = std::max(t * 0.6, minThickness);
        out.push_back(Band(v, s0, s1, edge + thin, thin));
        out.push_back(Band(v, s0, s1, edge + thin * 2 + std::max(t, minThickness * 1.5), thin));
        return out;
    }
    case kUnderlineWavy: {
        const double amp = t, period = 6 * t, centre = edge + 1.5 * t;
        std::vector<QPointF> upper, lower;
        const int steps = std::max(2, int(std::ceil((s1 - s0) / (period / 12))));
        for (int i = 0; i <= steps; ++i) {
            const double s = s0 + (s1 - s0) * i / steps;
            const double c = centre + amp * std::sin(2 * M_PI * (s - s0) / period);
            upper.push_back(v ? QPointF(c - t / 2, s) : QPointF(s, c - t / 2));
            lower.push_back(v ? QPointF(c + t / 2, s) : QPointF(s, c + t / 2));
        }
        std::reverse(lower.begin(), lower.end());
        upper.insert(upper.end(), lower.begin(), lower.end());
        out.push_back(std::move(upper));
        return out;
    }
    case kUnderlineDashed:
        pattern = {4, 2};
        break;
    case kUnderlineDotted:
        pattern = {1, 1};
        break;
    case kUnderlineLongDash:
        pattern = {8, 3};
        break;
    case kUnderlineDashDot:
        pattern = {5, 2, 1, 2};
        break;
    default:
        return out;
    }
    double s = s0;
    for (size_t i = 0; s < s1; i = (i + 1) % pattern.size()) {
        const double len = pattern[i] * t;
        if (i % 2 == 0)
            out.push_back(Band(v, s, std::min(s + len, s1), edge + t, t));
        s += len;
    }
    return out;
}

} // namespace

FineMapping::FineMapping(CDC* dc) : m_dc(dc)
{
    POINT a[2] = {{0, 0}, {1000, 0}};
    dc->LPtoDP(a, 2);
    m_pixelsPerUnit = std::max(1e-6, std::hypot(double(a[1].x - a[0].x), double(a[1].y - a[0].y)) / 1000.0);
    m_saved = dc->SaveDC();
    const CSize ext = dc->GetWindowExt();
    const CPoint org = dc->GetWindowOrg();
    for (int k : {16, 4}) {
        if (Fits(1LL * ext.cx * k) && Fits(1LL * ext.cy * k) && Fits(1LL * org.x * k) && Fits(1LL * org.y * k)) {
            m_scale = k;
            break;
        }
    }
    if (m_scale > 1) {
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(ext.cx * m_scale, ext.cy * m_scale);
        dc->SetWindowOrg(org.x * m_scale, org.y * m_scale);
    }
}

FineMapping::~FineMapping()
{
    m_dc->RestoreDC(m_saved);
}

POINT FineMapping::P(QPointF p) const
{
    return POINT{LONG(std::lround(p.x() * m_scale)), LONG(std::lround(p.y() * m_scale))};
}

int FineMapping::Len(double v) const
{
    return int(std::lround(v * m_scale));
}

void FillPolygon(CDC* dc, const FineMapping& fine, const std::vector<QPointF>& points)
{
    if (points.size() < 3)
        return;
    std::vector<POINT> pts;
    pts.reserve(points.size());
    for (const QPointF& p : points)
        pts.push_back(fine.P(p));
    dc->Polygon(pts.data(), int(pts.size()));
}

void PaintLayout(CDC* dc, FineMapping& fine, const Layout& L, QPointF offset, COLORREF colour, int underline)
{
    if (!L.valid)
        return;
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_BASELINE | TA_LEFT);
    dc->SetTextColor(colour);

    CFont upright, across;
    bool haveUpright = false, haveAcross = false;
    bool acrossSelected = false;
    // Glyphs in one font go out together, at the places the layout gave them.
    std::vector<POINT> points;
    std::vector<int> offsets, lengths;
    const auto flush = [&] {
        dc->GlyphRunOut(points.data(), L.textBytes.data(), offsets.data(), lengths.data(), int(points.size()));
        points.clear();
        offsets.clear();
        lengths.clear();
    };
    for (const LaidGlyph& g : L.glyphs) {
        if (!g.drawn)
            continue;
        CFont& font = g.acrossFont ? across : upright;
        bool& made = g.acrossFont ? haveAcross : haveUpright;
        if (!made) {
            MakeFont(font, L, fine, g.acrossFont, g.angle + L.rotation);
            made = true;
        }
        if (points.empty() || acrossSelected != g.acrossFont) {
            if (!points.empty())
                flush();
            dc->SelectObject(&font);
            acrossSelected = g.acrossFont;
        }
        points.push_back(fine.P(L.ToPage(g.origin) + offset));
        offsets.push_back(g.byteOffset);
        lengths.push_back(g.byteLength);
    }
    if (!points.empty())
        flush();

    if (underline != kUnderlineNone) {
        CBrush brush(colour);
        dc->SelectStockObject(NULL_PEN);
        dc->SelectObject(&brush);
        const double minThickness = 1.0 / fine.PixelsPerUnit();
        for (const LaidLine& line : L.lines) {
            for (std::vector<QPointF> poly : UnderlineShapes(L, line, underline, minThickness)) {
                for (QPointF& p : poly)
                    p = L.ToPage(p) + offset;
                FillPolygon(dc, fine, poly);
            }
        }
    }
    dc->RestoreDC(saved);
}

} // namespace textdraw
