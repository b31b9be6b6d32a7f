#include "platform/textdraw/TextPaint.h"

#include "platform/gdi/CDC.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include <QRect>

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

// across: the font whose em spans the column; verticalForms: the face
// named so that it draws its vertical-writing forms.
void MakeFont(CFont& font, const Layout& L, const FineMapping& fine, bool across, bool verticalForms, double degrees)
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
    const std::string face = (verticalForms ? "@" : "")
                             + (L.font.families.isEmpty() ? std::string() : Utf8ToCp932(L.font.families.front().toStdString()));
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

int DrawLayout(CDC* dc, const Layout& L, int underline)
{
    if (!dc || !L.valid || L.glyphs.empty())
        return 0;
    FineMapping fine(dc);
    PaintLayout(dc, fine, L, QPointF(), dc->GetTextColor(), underline);
    return 1;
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

namespace {

// Device pixels added around a line's box for antialiasing, rounding and
// the underline's one-pixel minimum thickness.
constexpr int kCullSlackPixels = 8;
// Page coordinates beyond this in fine units are not mapped for the test.
constexpr double kCullReach = 1e9;

// The clip box in device pixels, or nothing where every call must stay:
// printers, PDF, the preview, and DCs without pixels of their own.
std::optional<QRect> RasterClipBox(CDC* dc)
{
    if (dc->IsPrinting() || !dc->RasterTarget())
        return std::nullopt;
    RECT r;
    const int kind = dc->GetClipBox(&r);
    if (kind == ERROR)
        return std::nullopt;
    if (kind == NULLREGION)
        return QRect();
    dc->LPtoDP(&r);
    return QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                 QPoint(std::max(r.left, r.right), std::max(r.top, r.bottom)));
}

// Whether anything a line draws (its glyphs, whatever they overhang, its
// underline) can land inside the clip. The box holds the line band, every
// cell and every glyph origin, grown by an em on all sides; its corners are
// turned with the text, so rotated and vertical lines are mapped exactly.
bool LineMeetsClip(CDC* dc, const FineMapping& fine, const Layout& L, const LaidLine& line, QPointF offset,
                   const QRect& clip)
{
    if (clip.isEmpty())
        return false;
    QRectF box = !L.vertical ? QRectF(QPointF(line.start, line.crossStart), QPointF(line.end, line.crossEnd))
                             : QRectF(QPointF(line.crossStart, line.start), QPointF(line.crossEnd, line.end));
    const auto take = [&box](QPointF p) {
        box.setCoords(std::min(box.left(), p.x()), std::min(box.top(), p.y()), std::max(box.right(), p.x()),
                      std::max(box.bottom(), p.y()));
    };
    for (int i = line.first; i < line.first + line.count; ++i) {
        const LaidGlyph& g = L.glyphs[size_t(i)];
        take(g.cell.topLeft());
        take(g.cell.bottomRight());
        take(g.origin);
    }
    const double em = std::max(L.charWidth, L.charHeight);
    box.adjust(-em, -em, em, em);
    const double scale = double(fine.Len(1000)) / 1000;
    POINT corners[4];
    const QPointF frame[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int k = 0; k < 4; ++k) {
        const QPointF p = L.ToPage(frame[k]) + offset;
        if (!(std::abs(p.x() * scale) < kCullReach && std::abs(p.y() * scale) < kCullReach))
            return true;
        corners[k] = fine.P(p);
    }
    dc->LPtoDP(corners, 4);
    int l = corners[0].x, r = l, t = corners[0].y, b = t;
    for (const POINT& c : corners) {
        l = std::min(l, int(c.x));
        r = std::max(r, int(c.x));
        t = std::min(t, int(c.y));
        b = std::max(b, int(c.y));
    }
    const QRect device(QPoint(l - kCullSlackPixels, t - kCullSlackPixels),
                       QPoint(r + kCullSlackPixels, b + kCullSlackPixels));
    return device.intersects(clip);
}

} // namespace

void PaintLayout(CDC* dc, FineMapping& fine, const Layout& L, QPointF offset, COLORREF colour, int underline)
{
    if (!L.valid)
        return;
    // On raster targets lines wholly outside the clip are left out: their
    // glyphs would draw nothing, and a band of a large repaint would
    // otherwise draw every line of a text that crosses it.
    std::vector<char> shown(L.lines.size(), 1);
    if (const std::optional<QRect> clip = RasterClipBox(dc)) {
        bool any = false;
        for (size_t i = 0; i < L.lines.size(); ++i) {
            shown[i] = LineMeetsClip(dc, fine, L, L.lines[i], offset, *clip);
            any = any || shown[i];
        }
        if (!any)
            return;
    }
    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_BASELINE | TA_LEFT);
    dc->SetTextColor(colour);

    // Upright, across the column, and upright in the vertical-writing forms.
    CFont fonts[3];
    bool made[3] = {};
    int selected = -1; // the font in the DC
    int run = -1;      // the font of the run being gathered, left-out glyphs included
    // Glyphs in one font go out together, at the places the layout gave them.
    std::vector<POINT> points;
    std::vector<int> offsets, lengths;
    const auto flush = [&] {
        dc->GlyphRunOut(points.data(), L.textBytes.data(), offsets.data(), lengths.data(), int(points.size()));
        points.clear();
        offsets.clear();
        lengths.clear();
    };
    for (size_t li = 0; li < L.lines.size(); ++li) {
        const LaidLine& line = L.lines[li];
        for (int i = line.first; i < line.first + line.count; ++i) {
            const LaidGlyph& g = L.glyphs[size_t(i)];
            if (!g.drawn)
                continue;
            // Runs break where they did with every line drawn, so the glyphs
            // that stay go out in the same calls and the same order.
            const int f = g.acrossFont ? 1 : g.verticalForm ? 2 : 0;
            if (run != f) {
                if (!points.empty())
                    flush();
                run = f;
            }
            if (!shown[li])
                continue;
            if (selected != f) {
                if (!made[f]) {
                    MakeFont(fonts[f], L, fine, g.acrossFont, g.verticalForm, g.angle + L.rotation);
                    made[f] = true;
                }
                dc->SelectObject(&fonts[f]);
                selected = f;
            }
            points.push_back(fine.P(L.ToPage(g.origin) + offset));
            offsets.push_back(g.byteOffset);
            lengths.push_back(g.byteLength);
        }
    }
    if (!points.empty())
        flush();

    if (underline != kUnderlineNone) {
        CBrush brush(colour);
        dc->SelectStockObject(NULL_PEN);
        dc->SelectObject(&brush);
        const double minThickness = 1.0 / fine.PixelsPerUnit();
        for (size_t li = 0; li < L.lines.size(); ++li) {
            if (!shown[li])
                continue;
            for (std::vector<QPointF> poly : UnderlineShapes(L, L.lines[li], underline, minThickness)) {
                for (QPointF& p : poly)
                    p = L.ToPage(p) + offset;
                FillPolygon(dc, fine, poly);
            }
        }
    }
    dc->RestoreDC(saved);
}

} // namespace textdraw
