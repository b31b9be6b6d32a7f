/*
 * Turns a DXF drawing into an enhanced metafile. ToMetafile checks the data, has ReadDrawing
 * resolve it into a list of picture items, measures their bounding box and passes both to
 * MetafileWriter, which emits records item by item in list order. Coordinates go from drawing
 * units to a fine integer grid with y pointing down, and a world transform brings that grid to the
 * pixels of the reference device. The writer remembers which pen, brush, font and text settings
 * the records have selected, so that it writes a change only when one is needed. Any failure
 * yields an empty vector.
 */
#include "platform/image/DxfPicture.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/image/DxfGroups.h"
#include "platform/image/DxfReader.h"
#include "platform/image/EmfBuilder.h"
#include "platform/image/EmfPlayer.h"
#include "platform/image/ImageIO.h"
#include "platform/text/Cp932.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <numbers>

namespace Dxf {

namespace {

constexpr double kPi = std::numbers::pi;
// Logical units across the picture's larger side (coordinates stay within
// 32 bits).
constexpr double kLogical = 1 << 30;
// Outlines are flattened to within this many logical units.
constexpr double kTolerance = kLogical / 16000;
// The picture's reference device: the screen's 96 pixels an inch.
constexpr double kPixelsPerMm = 96 / 25.4;
// A drawing larger than the largest paper is drawn to fit it.
constexpr double kLargestSideMm = 420;
// A smaller drawing is enlarged until its larger side measures this much.
constexpr double kSmallestSideMm = 1;
// Tested between items, so one item may overshoot the limit before the writer gives up.
constexpr size_t kMaxMetafileBytes = size_t(192) << 20;
constexpr size_t kMaxDashes = 100000;
// Cap height of a text in its font's em, and the descent below its baseline.
constexpr double kCapPerEm = 0.72;
constexpr double kDescentPerEm = 0.2;
constexpr char16_t kGothic[] = u"ＭＳ ゴシック";
constexpr char16_t kMincho[] = u"ＭＳ 明朝";

// Affects only the stated size and resolution of the picture, since coordinates are fitted to
// kLogical separately. With code 1, a drawing 10 units wide measures 254 mm.
double MillimetresPerUnit(int insunits)
{
    switch (insunits) {
    case 1: return 25.4;
    case 2: return 304.8;
    case 3: return 1609344;
    case 4: return 1;
    case 5: return 10;
    case 6: return 1000;
    case 7: return 1e6;
    case 8: return 2.54e-5;
    case 9: return 0.0254;
    case 10: return 914.4;
    case 11: return 1e-7;
    case 12: return 1e-6;
    case 13: return 1e-3;
    case 14: return 100;
    case 15: return 1e4;
    case 16: return 1e5;
    default: return 1; // no unit: a unit is a millimetre
    }
}

// An estimate without a font: half-width katakana and everything below U+1100 count as narrow, the
// rest as a full em.
double CharWidthPerEm(char16_t c)
{
    if ((c >= 0xFF61 && c <= 0xFF9F) || c < 0x1100)
        return 0.55;
    return 1.0;
}

double TextWidthPerEm(const std::u16string& s)
{
    double w = 0;
    // The low half of a surrogate pair is skipped, so the pair counts as one character.
    for (char16_t c : s)
        if (c < 0xDC00 || c > 0xDFFF)
            w += CharWidthPerEm(c);
    return w;
}

// The average character width of our faces for each em, as the drawing
// layer measures it when a font is narrowed or widened.
double AverageWidthPerEm(bool mincho)
{
    // The first call settles both ratios for the life of the process. Fonts cannot be measured
    // without a QGuiApplication, and then 0.5 stays.
    static std::once_flag once;
    static double ratio[2] = {0.5, 0.5};
    std::call_once(once, [] {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        for (int i = 0; i < 2; ++i) {
            LOGFONTA lf{};
            // A negative height sets the em itself, here 1000 units, so the measured width divided
            // by 1000 is a fraction of the em.
            lf.lfHeight = -1000;
            lf.lfCharSet = 128;
            const std::string face = Utf16ToCp932(i ? kMincho : kGothic);
            // lf starts zeroed and one byte is left over, so the name stays terminated even if it
            // is cut.
            std::memcpy(lf.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
            QImage surface(4, 4, QImage::Format_RGB32);
            CDC dc;
            dc.CreateForImage(&surface);
            CFont font;
            font.CreateFontIndirect(&lf);
            CFont* old = dc.SelectObject(&font);
            TEXTMETRIC tm{};
            if (dc.GetTextMetrics(&tm) && tm.tmAveCharWidth > 0)
                ratio[i] = tm.tmAveCharWidth / 1000.0;
            // font is destroyed before dc, so the old font must be back in the DC by then.
            dc.SelectObject(old);
        }
    });
    return ratio[mincho ? 1 : 0];
}

// Starts inside out, so the first point added sets all four sides and Empty holds until then.
// Points that are not finite are passed over and cannot spoil the box.
struct Box {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void Add(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool Empty() const { return !(x1 >= x0 && y1 >= y0); }
};

// Bounds the curve exactly instead of by its whole ellipse. The end points always count; in
// between, x has its extremes at atan2(vx, ux) and y at atan2(vy, uy), repeating every half turn.
// For the upper half of a unit circle the ends give x from -1 to 1, and t = pi/2 gives the top at
// y = 1.
void AddArc(Box& box, const double* a)
{
    const double cx = a[1], cy = a[2], ux = a[3], uy = a[4], vx = a[5], vy = a[6];
    const double t0 = std::min(a[7], a[8]), t1 = std::max(a[7], a[8]);
    auto at = [&](double t) { box.Add(cx + ux * std::cos(t) + vx * std::sin(t), cy + uy * std::cos(t) + vy * std::sin(t)); };
    at(t0);
    at(t1);
    // Bounds the loop below: a sweep of 32 turns or more, or one that is not a number, contributes
    // its end points alone.
    if (!(t1 - t0 < 64 * kPi))
        return;
    for (double base : {std::atan2(vx, ux), std::atan2(vy, uy)}) {
        // Extremes of each coordinate, every half turn.
        double t = base + std::ceil((t0 - base) / kPi) * kPi;
        for (; t <= t1; t += kPi)
            at(t);
    }
}

struct TextPlacement {
    double em, along, up0;     // em, and the baseline's start along and across the direction
    double width;              // along the direction of writing
};

// Works in the text's own directions, before rotation. A height of 0.72 means an em of 1, so four
// full-width characters are 4 wide; centred, they start at -2, and aligned to the middle their
// baseline lies 0.36 below the alignment point.
TextPlacement PlaceText(const TextRun& run)
{
    TextPlacement p;
    p.em = run.height / kCapPerEm;
    p.width = TextWidthPerEm(run.text) * p.em * std::clamp(run.widthFactor, 0.1, 10.0);
    p.along = run.halign == 1 ? -p.width / 2 : run.halign == 2 ? -p.width : 0;
    p.up0 = run.valign == 1 ? p.em * kDescentPerEm : run.valign == 2 ? -run.height / 2 : run.valign == 3 ? -run.height : 0;
    return p;
}

void AddText(Box& box, const TextRun& run)
{
    const TextPlacement p = PlaceText(run);
    const double cs = std::cos(run.rotation), sn = std::sin(run.rotation);
    // The four corners, from the descent below the baseline to the cap height above it, are turned
    // with the text. (cs, sn) is the writing direction and (-sn, cs) is up.
    for (double a : {p.along, p.along + p.width})
        for (double u : {p.up0 - p.em * kDescentPerEm, p.up0 + run.height})
            box.Add(run.at.x + a * cs - u * sn, run.at.y + a * sn + u * cs);
}

// Outlines in logical units: the points of every piece, and how many each
// piece has.
struct Paths {
    // The counts add up to the number of points, and pieces lie one after another in points.
    // Start, Add and Keep preserve this, and Dash, Polys and Keep rely on it to find where a piece
    // begins.
    std::vector<POINT> points;
    std::vector<uint32_t> counts;
    void Clear()
    {
        points.clear();
        counts.clear();
    }
    void Start() { counts.push_back(0); }
    void Add(POINT p)
    {
        if (counts.empty())
            Start();
        points.push_back(p);
        ++counts.back();
    }
    bool Empty() const { return counts.empty(); }
    // Drops pieces of fewer than min points.
    void Keep(uint32_t min)
    {
        // Packs the surviving pieces towards the front in place; to never passes from, so no point
        // is overwritten before it is moved. Counts of 1, 3 and 2 with min 2 leave 3 and 2.
        size_t from = 0, to = 0, kept = 0;
        for (uint32_t c : counts) {
            if (c >= min) {
                std::copy(points.begin() + long(from), points.begin() + long(from + c), points.begin() + long(to));
                to += c;
                counts[kept++] = c;
            }
            from += c;
        }
        points.resize(to);
        counts.resize(kept);
    }
};

class MetafileWriter {
public:
    MetafileWriter(const Drawing& d, const Box& box) : m_d(d), m_box(box)
    {
        // The larger side spans exactly kLogical units, so the box must have some extent or this
        // divides by zero. ToMetafile sees to that with its margin.
        m_scale = kLogical / std::max(box.x1 - box.x0, box.y1 - box.y0);
    }

    bool Write(std::vector<uint8_t>& out);

private:
    POINT Map(double x, double y) const
    {
        // The top left corner of the box becomes 0, 0: the drawing's y points up and the
        // metafile's points down.
        return POINT{LONG(std::lround((x - m_box.x0) * m_scale)), LONG(std::lround((m_box.y1 - y) * m_scale))};
    }
    void Flatten(const Resolved& r, Paths& paths) const;
    void Dash(const std::vector<double>& pattern, double scale, Paths& paths);
    // One record's fields at a time, in storage kept for the next.
    Emf::RecordBody& Body()
    {
        // All callers share this one body, so a record has to be written out before Body is called
        // again.
        m_body.Clear();
        return m_body;
    }
    void Select(uint32_t handle) { m_emf.Raw(Emf::SELECTOBJECT, Body().U32(handle)); }
    // In a metafile the high bit of a handle marks a stock object, which needs no creation and no
    // deletion.
    void Stock(int index) { Select(0x80000000u | uint32_t(index)); }
    void UsePen(COLORREF color, int width);
    void UseNullPen();
    void UseBrush(COLORREF color);
    void UseNullBrush();
    void Polys(uint32_t single, uint32_t poly, const Paths& paths);
    void Text(const TextRun& run, COLORREF color);
    bool Full() const { return m_emf.Size() > kMaxMetafileBytes; }

    const Drawing& m_d;
    Box m_box;
    double m_scale;
    Emf::Builder m_emf;
    Emf::RecordBody m_body;
    // What the DC holds: handle 1 the pen, 2 the brush, 3 the font.
    int64_t m_pen = -2, m_brush = -2; // -1 the stock null object
    // Empty until the first font exists, which tells Text whether handle 3 needs deleting.
    std::u16string m_fontKey;
    Paths m_dashed;
    // Neither this nor the alignment below equals a real setting, so the first text writes both
    // records.
    int64_t m_textColor = -1;
    uint32_t m_textAlign = ~0u;
};

// Walks the item's numbers operation by operation; first and count are measured in numbers, not in
// operations.
void MetafileWriter::Flatten(const Resolved& r, Paths& paths) const
{
    const double* v = m_d.pictureData.outline.data() + r.first;
    const double* end = v + r.count;
    while (v < end) {
        const int op = int(v[0]);
        if (op == kArc) {
            const double cx = v[1], cy = v[2], ux = v[3], uy = v[4], vx = v[5], vy = v[6], t0 = v[7], t1 = v[8];
            const double radius = std::max(std::hypot(ux, uy), std::hypot(vx, vy)) * m_scale;
            const double sweep = t1 - t0;
            int n = 1;
            if (radius > kTolerance) {
                // A chord over this angle strays from the arc by kTolerance at most. A circle as
                // wide as the picture has a radius of 2^29, 8000 times the tolerance, so the step
                // is about 0.0316 and the circle gets 199 chords.
                const double step = 2 * std::acos(1 - kTolerance / radius);
                n = int(std::ceil(std::abs(sweep) / std::max(step, 1e-3)));
            }
            // More than half a turn gets at least four chords, so that a tiny circle does not
            // collapse to a line.
            n = std::clamp(n, std::abs(sweep) > kPi ? 4 : 1, 4096);
            // When the piece already has points, the arc continues from the last one and its own
            // start point is left out.
            for (int i = paths.Empty() || paths.counts.back() == 0 ? 0 : 1; i <= n; ++i) {
                const double t = t0 + sweep * i / n;
                paths.Add(Map(cx + ux * std::cos(t) + vx * std::sin(t), cy + uy * std::cos(t) + vy * std::sin(t)));
            }
            v += kOpSize[kArc];
            continue;
        }
        // A move opens a piece and then adds its point just as a line does. Both take three
        // numbers, so one step serves for either.
        if (op == kMove)
            paths.Start();
        paths.Add(Map(v[1], v[2]));
        v += kOpSize[kLine];
    }
}

// Cuts each piece along the line type: positive lengths are drawn, negative ones are gaps and zero
// is a dot. Pattern lengths are in pattern units, which scale and m_scale bring to logical units.
// On an early return the outline stays solid.
void MetafileWriter::Dash(const std::vector<double>& pattern, double scale, Paths& paths)
{
    double period = 0;
    for (double x : pattern)
        period += std::abs(x);
    period *= scale * m_scale;
    // Also stops a pattern of zeros alone, whose period is 0, before it is used as a divisor.
    if (!(period > 1))
        return;
    double total = 0;
    for (size_t i = 1; i < paths.points.size(); ++i)
        total += std::hypot(double(paths.points[i].x - paths.points[i - 1].x),
                            double(paths.points[i].y - paths.points[i - 1].y));
    // Dashes finer than the drawing can show, or too many, draw solid.
    if (total / period * double(pattern.size()) > double(kMaxDashes))
        return;
    Paths& out = m_dashed;
    out.Clear();
    size_t at = 0;
    for (uint32_t count : paths.counts) {
        const POINT* pts = paths.points.data() + at;
        at += count;
        if (count == 0)
            continue;
        // The pattern starts afresh at the beginning of each piece.
        size_t index = 0;
        double left = std::abs(pattern[0]) * scale * m_scale;
        bool on = pattern[0] > 0, dot = pattern[0] == 0;
        auto begin = [&](double x, double y) {
            out.Start();
            out.Add(POINT{LONG(std::lround(x)), LONG(std::lround(y))});
        };
        if (on || dot)
            begin(pts[0].x, pts[0].y);
        for (uint32_t i = 1; i < count; ++i) {
            double ax = pts[i - 1].x, ay = pts[i - 1].y;
            const double bx = pts[i].x, by = pts[i].y;
            double seg = std::hypot(bx - ax, by - ay);
            // Each round uses up the rest of the segment or the rest of the pattern element,
            // whichever is shorter. With a pattern of 4, -2 and a segment of 9, dashes cover 0 to
            // 4 and 6 to 9, and the 1 still left of the second dash carries on round the corner.
            while (seg > 0) {
                const double take = std::min(seg, left);
                const double k = take / seg;
                ax += (bx - ax) * k;
                ay += (by - ay) * k;
                seg -= take;
                left -= take;
                if (on || dot)
                    out.Add(POINT{LONG(std::lround(ax)), LONG(std::lround(ay))});
                // Rounding may leave a sliver of the element, which counts as used up.
                if (left > 1e-9)
                    continue;
                index = (index + 1) % pattern.size();
                left = std::abs(pattern[index]) * scale * m_scale;
                on = pattern[index] > 0;
                dot = pattern[index] == 0;
                // A dot is a dash of half a unit.
                if (dot)
                    left = 0.5;
                if (on || dot)
                    begin(ax, ay);
            }
        }
    }
    // A dash begun right at the end of a piece has one point and is dropped.
    out.Keep(2);
    // The swap hands the old outline's storage to m_dashed for the next call.
    std::swap(paths, out);
}

void MetafileWriter::UsePen(COLORREF color, int width)
{
    // Colour in the low half and width in the high half, so a real pen has a key of 0 or more. -1
    // is the null pen, and -2 means that nothing was selected yet.
    const int64_t key = int64_t(color) | int64_t(width) << 32;
    if (m_pen == key)
        return;
    // Handle 1 is reused for each new pen. The stock pen takes its place in the DC first, because
    // an object should not be deleted while it is selected.
    Stock(BLACK_PEN);
    if (m_pen >= 0)
        m_emf.Raw(Emf::DELETEOBJECT, Body().U32(1));
    if (width > 0) {
        // Wide outlines end flat and meet mitred, as the drawing's own widths do.
        const uint32_t style = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER;
        // After the handle come four zeros for a pattern bitmap that is not there, then the pen:
        // style, width, brush style, colour, hatch and a count of no custom dashes. Dash has
        // already cut the line types into pieces, so the pen itself is solid.
        m_emf.Raw(Emf::EXTCREATEPEN, Body().U32(1).U32(0).U32(0).U32(0).U32(0).U32(style).I32(width)
                                         .U32(BS_SOLID).U32(color).U32(0).U32(0));
    } else {
        m_emf.Raw(Emf::CREATEPEN, Body().U32(1).U32(PS_SOLID).I32(0).I32(0).U32(color));
    }
    Select(1);
    m_pen = key;
}

// Deletes handle 1 if it exists, so that the next UsePen can create it without deleting it again.
void MetafileWriter::UseNullPen()
{
    if (m_pen == -1)
        return;
    Stock(NULL_PEN);
    if (m_pen >= 0)
        m_emf.Raw(Emf::DELETEOBJECT, Body().U32(1));
    m_pen = -1;
}

void MetafileWriter::UseBrush(COLORREF color)
{
    // Follows the same scheme as UsePen, with handle 2 and the colour alone as the key.
    if (m_brush == int64_t(color))
        return;
    Stock(WHITE_BRUSH);
    if (m_brush >= 0)
        m_emf.Raw(Emf::DELETEOBJECT, Body().U32(2));
    m_emf.Raw(Emf::CREATEBRUSHINDIRECT, Body().U32(2).U32(BS_SOLID).U32(color).U32(0));
    Select(2);
    m_brush = color;
}

void MetafileWriter::UseNullBrush()
{
    if (m_brush == -1)
        return;
    Stock(NULL_BRUSH);
    if (m_brush >= 0)
        m_emf.Raw(Emf::DELETEOBJECT, Body().U32(2));
    m_brush = -1;
}

// Writes one record for all pieces: the bounds, the counts, then the points. A single piece uses
// the simpler record type, which states one point count and has no list of pieces.
void MetafileWriter::Polys(uint32_t single, uint32_t poly, const Paths& paths)
{
    if (paths.points.empty())
        return;
    RECT bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const POINT& p : paths.points) {
        bounds.left = std::min(bounds.left, p.x), bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x), bounds.bottom = std::max(bounds.bottom, p.y);
    }
    Emf::RecordBody& body = Body();
    body.Rect(bounds);
    if (paths.counts.size() == 1) {
        body.U32(uint32_t(paths.points.size()));
    } else {
        body.U32(uint32_t(paths.counts.size())).U32(uint32_t(paths.points.size()));
        for (uint32_t c : paths.counts)
            body.U32(c);
    }
    for (const POINT& p : paths.points)
        body.I32(p.x).I32(p.y);
    m_emf.Raw(paths.counts.size() == 1 ? single : poly, body);
}

void MetafileWriter::Text(const TextRun& run, COLORREF color)
{
    const TextPlacement p = PlaceText(run);
    const int em = std::max(1, int(std::lround(p.em * m_scale)));
    // Tenths of a degree, brought into the range of -180 to 180 degrees first: a rotation of 270
    // degrees becomes -900.
    const int escapement = int(std::lround(std::remainder(run.rotation * 180 / kPi, 360.0) * 10));
    const double wf = std::clamp(run.widthFactor, 0.1, 10.0);
    // A width of 0 leaves the font its natural proportions. Otherwise it is an average character
    // width: a ratio of 0.5, an em of 1000 and a factor of 0.8 give 400.
    const int width = std::abs(wf - 1) < 1e-3 ? 0 : int(std::clamp(std::round(AverageWidthPerEm(run.mincho) * em * wf), 1.0, 2e9));
    const std::u16string face = run.mincho ? kMincho : kGothic;
    // The face name followed by each number split into two 16-bit halves, so a change in any of
    // them makes a new font.
    std::u16string key = face;
    for (int v : {em, escapement, width})
        key.append({char16_t(v & 0xFFFF), char16_t(uint32_t(v) >> 16)});
    if (key != m_fontKey) {
        Stock(SYSTEM_FONT);
        if (!m_fontKey.empty())
            m_emf.Raw(Emf::DELETEOBJECT, Body().U32(3));
        Emf::RecordBody font;
        // The negative height states the em rather than the line height. Escapement and
        // orientation are equal, so the characters turn with their baseline.
        font.U32(3).I32(-em).I32(width).I32(escapement).I32(escapement).I32(400);
        const uint8_t flags[8] = {0, 0, 0, 128, 0, 0, 0, 0};
        font.Bytes(flags, 8);
        // The face name fills a fixed field of 32 units, padded with zeros.
        for (size_t i = 0; i < 32; ++i)
            font.U16(i < face.size() ? uint16_t(face[i]) : 0);
        m_emf.Raw(Emf::EXTCREATEFONTINDIRECTW, font);
        Select(3);
        m_fontKey = key;
    }
    if (m_textColor != int64_t(color)) {
        m_emf.Raw(Emf::SETTEXTCOLOR, Body().U32(color));
        m_textColor = color;
    }
    // Middle and top are written as baseline alignment, with the reference point shifted below to
    // make up for it.
    const uint32_t align = (run.valign == 1 ? TA_BOTTOM : TA_BASELINE) | (run.halign == 1 ? TA_CENTER : run.halign == 2 ? TA_RIGHT : 0);
    if (align != m_textAlign) {
        m_emf.Raw(Emf::SETTEXTALIGN, Body().U32(align));
        m_textAlign = align;
    }
    // The reference point: the alignment point, moved up or down to the
    // baseline the alignment asks for.
    const double up = run.valign == 1 ? 0 : p.up0;
    // The shift runs along the text's own up direction. An unrotated text of height 2 aligned to
    // its top has up = -2, so its baseline lies 2 units below the alignment point.
    const POINT ref = Map(run.at.x - up * std::sin(run.rotation), run.at.y + up * std::cos(run.rotation));
    const std::u16string& s = run.text;
    Emf::RecordBody body;
    // 76 is the offset of the string from the start of the record: 8 bytes of type and size and
    // the 68 bytes of fields written here. The final 0 means that no character spacing is given.
    body.Zeros(16).U32(1).F32(0).F32(0).I32(ref.x).I32(ref.y).U32(uint32_t(s.size())).U32(76).U32(0).Zeros(16).U32(0);
    for (char16_t c : s)
        body.U16(uint16_t(c));
    // An odd number of characters would leave the record off the four-byte boundary the format
    // asks for.
    body.Align();
    m_emf.Raw(Emf::EXTTEXTOUTW, body);
}

bool MetafileWriter::Write(std::vector<uint8_t>& out)
{
    const double w = m_box.x1 - m_box.x0, h = m_box.y1 - m_box.y0;
    double mm = MillimetresPerUnit(m_d.insunits);
    // Without a unit, a drawing of 1000 by 500 measures 1000 mm, so mm drops to 0.42 and the
    // picture becomes 420 by 210 mm.
    const double largest = std::max(w, h) * mm;
    if (largest > kLargestSideMm)
        mm *= kLargestSideMm / largest;
    else if (largest < kSmallestSideMm)
        mm *= kSmallestSideMm / largest;
    const double wMm = w * mm, hMm = h * mm;
    const double pixelsW = wMm * kPixelsPerMm, pixelsH = hMm * kPixelsPerMm;

    // Logical units to the reference device's pixels, the same both ways.
    const float toPixels = float(pixelsW / (w * m_scale));
    // Must come before the drawing records, which are all in logical units. A width of 420 mm is
    // about 1587 pixels, so the full 2^30 units shrink to that.
    m_emf.Raw(Emf::SETWORLDTRANSFORM, Body().F32(toPixels).F32(0).F32(0).F32(toPixels).F32(0).F32(0));
    m_emf.Raw(Emf::SETBKMODE, Body().U32(TRANSPARENT));
    // Under the alternate rule, a piece lying inside another piece of the same fill leaves a hole.
    m_emf.Raw(Emf::SETPOLYFILLMODE, Body().U32(ALTERNATE));

    Paths paths;
    for (const Resolved& r : m_d.picture) {
        if (Full())
            return false;
        switch (r.kind) {
        case Item::Stroke: {
            paths.Clear();
            Flatten(r, paths);
            // Line type 0 has an empty pattern and is drawn solid.
            const std::vector<double>& pattern = m_d.linetypes[size_t(r.linetype)];
            if (!pattern.empty() && r.patternScale > 0)
                Dash(pattern, r.patternScale, paths);
            paths.Keep(2);
            if (paths.Empty())
                break;
            const double width = r.width * m_scale;
            // Widths below one logical unit become the thin pen of width 0, and the upper limit
            // keeps the conversion to int in range.
            UsePen(r.color, width >= 1 ? int(std::min(width, 1e9)) : 0);
            UseNullBrush();
            Polys(Emf::POLYLINE, Emf::POLYPOLYLINE, paths);
            break;
        }
        case Item::Fill:
            paths.Clear();
            Flatten(r, paths);
            // Fewer than three points enclose no area.
            paths.Keep(3);
            if (paths.Empty())
                break;
            UseNullPen();
            UseBrush(r.color);
            Polys(Emf::POLYGON, Emf::POLYPOLYGON, paths);
            break;
        case Item::Dot: {
            const double* v = m_d.pictureData.outline.data() + r.first;
            const POINT c = Map(v[1], v[2]);
            // 1/800 of the picture's larger side, so a dot looks the same size whatever the
            // drawing's units.
            const LONG radius = LONG(kLogical / 800);
            UseNullPen();
            UseBrush(r.color);
            m_emf.Raw(Emf::ELLIPSE, Body().Rect({c.x - radius, c.y - radius, c.x + radius, c.y + radius}));
            break;
        }
        case Item::Text:
            Text(m_d.pictureData.texts[r.first], r.color);
            break;
        case Item::Insert:
            break;
        }
    }
    // Takes handles 1 to 3 out of the DC before the metafile ends.
    Stock(BLACK_PEN);
    Stock(WHITE_BRUSH);
    Stock(SYSTEM_FONT);
    // The test in the loop runs before each item, so the last one is checked here.
    if (Full())
        return false;
    const LONG boundsW = std::max(1L, std::lround(pixelsW)), boundsH = std::max(1L, std::lround(pixelsH));
    const LONG deviceMm = 1000;
    // The reference device is stated as 1000 mm and 3780 pixels each way, which keeps the rounding
    // error of its resolution small.
    const LONG devicePixels = LONG(std::lround(deviceMm * kPixelsPerMm));
    // The frame is in hundredths of a millimetre, so 420 mm is 42000. The handle count of 4
    // includes handle 0, which the format reserves, beside pen, brush and font.
    out = m_emf.Finish({.bounds = {0, 0, boundsW - 1, boundsH - 1},
                        .frame = {0, 0, LONG(std::lround(wMm * 100)), LONG(std::lround(hMm * 100))},
                        .handles = 4,
                        .device = {devicePixels, devicePixels},
                        .millimeters = {deviceMm, deviceMm}});
    return true;
}

} // namespace

bool LooksLikeDxf(const uint8_t* data, size_t size)
{
    if (!data)
        return false;
    if (GroupReader::HasBinarySentinel(data, size))
        return true;
    // The first groups of an ASCII file: comments, then 0 SECTION.
    GroupReader reader(data, std::min<size_t>(size, 4096));
    Group g;
    for (int i = 0; i < 8 && reader.Next(g); ++i) {
        if (g.code == 999)
            continue;
        // ASCII values keep the blanks around them, so they are trimmed before the comparison.
        std::string_view v = g.str;
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
            v.remove_suffix(1);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.remove_prefix(1);
        return g.code == 0 && v == "SECTION";
    }
    return false;
}

std::vector<uint8_t> ToMetafile(const uint8_t* data, size_t size)
{
    if (!LooksLikeDxf(data, size))
        return {};
    Drawing d;
    if (!ReadDrawing(data, size, d) || d.picture.empty())
        return {};
    Box box;
    for (const Resolved& r : d.picture) {
        // For a text, first is the index of its run and not a place in the outline numbers.
        if (r.kind == Item::Text) {
            AddText(box, d.pictureData.texts[r.first]);
            continue;
        }
        const double* v = d.pictureData.outline.data() + r.first;
        const double* end = v + r.count;
        while (v < end) {
            if (int(v[0]) == kArc) {
                AddArc(box, v);
                v += kOpSize[kArc];
            } else {
                box.Add(v[1], v[2]);
                v += kOpSize[kLine];
            }
        }
    }
    if (box.Empty())
        return {};
    // A margin, so that outlines along the edge are drawn whole; a drawing
    // of one line or one point gets a little height or width.
    const double side = std::max(box.x1 - box.x0, box.y1 - box.y0);
    // A side of 100 gets 0.2 all round. A single point gets 0.5, which makes a box of 1 by 1 and
    // keeps the writer's scale finite.
    const double margin = side > 0 ? side * 0.002 : 0.5;
    box.x0 -= margin, box.y0 -= margin, box.x1 += margin, box.y1 += margin;
    // Written as negated comparisons so that a size that is not a number is refused too.
    if (!(box.x1 - box.x0 < 1e15) || !(box.y1 - box.y0 < 1e15))
        return {};
    std::vector<uint8_t> out;
    MetafileWriter writer(d, box);
    if (!writer.Write(out))
        return {};
    EmfHeader header;
    // The finished bytes are parsed once more, so a caller gets only a metafile whose header
    // Emf::Parse accepts.
    if (!Emf::Parse(out.data(), out.size(), header))
        return {};
    return out;
}

} // namespace Dxf
