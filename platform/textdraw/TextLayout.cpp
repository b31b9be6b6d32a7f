#include "platform/textdraw/TextLayout.h"

#include "platform/gdi/FontFaces.h"
#include "platform/gdi/FontSubstitution.h"
#include "platform/gdi/VerticalGlyphs.h"
#include "platform/text/Cp932.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace textdraw {

namespace {

// Fonts are measured once at this pixel size, unhinted, and scaled: the
// layout must not depend on the device it is drawn on.
constexpr double kMeasureSize = 256.0;

bool In(char16_t c, std::u16string_view set)
{
    return set.find(c) != std::u16string_view::npos;
}

constexpr std::u16string_view kSmallKana =
    u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿｧｨｩｪｫｬｭｮｯ";

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0x3000;
}

// Latin words are not broken inside.
bool IsWordChar(char16_t c)
{
    return (c > 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF);
}

struct CharMeasure {
    double advance = 0;
    QRectF ink;
    // The face's vertical-writing form: whether it has one, and its advance.
    bool vertical = false;
    double verticalAdvance = 0;
};

// The characters any thread measured, by font; measuring is done outside
// the lock.
std::mutex g_cacheMutex;
QHash<QString, std::unordered_map<char16_t, CharMeasure>> g_measured;

QString CacheKey(const FontSpec& fontSpec)
{
    return fontSpec.families.join(QLatin1Char('|')) + QLatin1String(fontSpec.bold ? "|b" : "|")
           + QLatin1String(fontSpec.italic ? "i" : "");
}

QFont MeasuringFont(const FontSpec& fontSpec)
{
    QFont font;
    font.setFamilies(fontSpec.families);
    font.setPixelSize(int(kMeasureSize));
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setWeight(fontSpec.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(fontSpec.italic);
    return font;
}

// This thread's font to measure with, and its faces. Qt's fonts keep their
// engines per thread, and one font used by two threads at once is not safe;
// each thread measures what it meets first with its own, so that no thread
// waits on another's measuring.
struct MeasuringFace {
    QFont font;
    std::optional<FontFaces> faces; // derived from those the thread draws the font with, when first asked

    const FontFaces& Faces()
    {
        if (!faces)
            faces = FacesOf(font);
        return *faces;
    }
};

MeasuringFace& MeasuringFaceOf(const FontSpec& fontSpec, const QString& key)
{
    thread_local QHash<QString, MeasuringFace> faces;
    auto it = faces.find(key);
    if (it == faces.end())
        it = faces.insert(key, MeasuringFace{MeasuringFont(fontSpec), std::nullopt});
    return *it;
}

// Characters Qt's shaping does not measure by their glyph alone: controls,
// tabs, and those HarfBuzz hides (soft hyphen, joiners, marks of direction,
// variation selectors, the byte-order mark).
bool ShapedApart(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x34F || (c >= 0x115F && c <= 0x1160)
           || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F)
           || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164
           || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0
           || c >= 0xFFF0;
}

// The measures of the face, from this thread's faces of the font.
FaceMeasure FaceMeasureOf(const FontSpec& fontSpec, const QString& key)
{
    thread_local QHash<QString, FaceMeasure> known;
    if (auto it = known.find(key); it != known.end())
        return *it;
    // The font's first face holds its metrics, as Qt's metrics of the font give them.
    const QRawFont& own = MeasuringFaceOf(fontSpec, key).Faces().own;
    FaceMeasure face;
    // The IPA faces put the ideographic em box 0.88 em above the baseline;
    // faces with odd metrics are held to a sane range.
    face.emAscent = std::clamp(own.ascent() / kMeasureSize, 0.75, 0.92);
    face.avgWidth = own.averageCharWidth() > 0 ? own.averageCharWidth() / kMeasureSize : 0.5;
    return *known.insert(key, face);
}

CharMeasure Measure(MeasuringFace& measuring, char16_t c)
{
    const QRawFont& own = measuring.Faces().own;
    const QRawFont& japanese = measuring.Faces().japanese;
    const QString s{QChar(c)};
    CharMeasure m;
    QRectF ink;
    // A character the first face has is measured on that face: what Qt's
    // metrics give, without their shaping, which takes the lock of Qt's font
    // database that every thread's text shares, at every call.
    const QList<quint32> glyphs = ShapedApart(c) ? QList<quint32>() : own.glyphIndexesForString(s);
    if (glyphs.size() == 1 && glyphs.front() != 0) {
        const QList<QPointF> advances = own.advancesForGlyphIndexes(glyphs);
        m.advance = (advances.isEmpty() ? 0.0 : advances.front().x()) / kMeasureSize;
        // Qt's tight box of a run reaches the origin both ways.
        const QRectF box = own.boundingRect(glyphs.front());
        ink = QRectF(box.x(), box.y(), std::max(0.0, box.right()) - box.x(), std::max(0.0, box.bottom()) - box.y());
    } else {
        // Another face of the font's families draws it, or none does.
        QFontMetricsF fm(measuring.font);
        m.advance = fm.horizontalAdvance(s) / kMeasureSize;
        ink = fm.tightBoundingRect(s);
    }
    m.ink = QRectF(ink.x() / kMeasureSize, ink.y() / kMeasureSize, ink.width() / kMeasureSize,
                   ink.height() / kMeasureSize);
    if (c >= 0x100) {
        if (const quint32 glyph = VerticalGlyphOf(japanese, c)) {
            const QList<QPointF> advances = japanese.advancesForGlyphIndexes(QList<quint32>{glyph});
            m.vertical = true;
            m.verticalAdvance = advances.isEmpty() ? 1.0 : advances.front().x() / japanese.pixelSize();
        }
    }
    return m;
}

CharMeasure MeasureChar(const FontSpec& fontSpec, char16_t c)
{
    // This thread's copy first: pages are drawn in bands on several threads,
    // which would otherwise queue at the lock for every character.
    thread_local QHash<QString, std::unordered_map<char16_t, CharMeasure>> known;
    const QString key = CacheKey(fontSpec);
    std::unordered_map<char16_t, CharMeasure>& mine = known[key];
    if (auto it = mine.find(c); it != mine.end())
        return it->second;
    {
        std::lock_guard lock(g_cacheMutex);
        const std::unordered_map<char16_t, CharMeasure>& measured = g_measured[key];
        if (auto it = measured.find(c); it != measured.end())
            return mine.emplace(c, it->second).first->second;
    }
    // Two threads may measure one character at once; both find the same.
    const CharMeasure m = Measure(MeasuringFaceOf(fontSpec, key), c);
    std::lock_guard lock(g_cacheMutex);
    g_measured[key].emplace(c, m);
    return mine.emplace(c, m).first->second;
}

// Double-byte codes decoded once; iconv is far too slow per character.
char16_t DecodeCode(const char* bytes, int n)
{
    static std::mutex mutex;
    static std::unordered_map<uint16_t, char16_t> codes;
    uint16_t key = n == 2 ? uint16_t((uint8_t(bytes[0]) << 8) | uint8_t(bytes[1])) : uint8_t(bytes[0]);
    std::lock_guard lock(mutex);
    auto it = codes.find(key);
    if (it != codes.end())
        return it->second;
    std::u16string u = Cp932ToUtf16(std::string_view(bytes, size_t(n)));
    char16_t c = u.size() == 1 ? u[0] : char16_t(0xFFFD);
    codes.emplace(key, c);
    return c;
}

enum class Kind { Upright, Sideways, Turned, Shifted, Alternate, Space, Control };

struct Item {
    TextUnit unit;
    Kind kind = Kind::Upright;
    double advance = 0; // along the line, logical units
    double ratio = 0;   // advance in ems of the font that draws it
};

double SpacingOf(int code, double unit)
{
    switch (code) {
    case kSpacingWide:
        return unit * 0.25;
    case kSpacingNarrow:
        return -unit * 0.125;
    default:
        return 0;
    }
}

double LineGapOf(int code, double unit)
{
    switch (code) {
    case kSpacingWide:
        return unit * 0.8;
    case kSpacingNarrow:
        return unit * 0.1;
    default:
        return unit * 0.3;
    }
}

struct LineRange {
    int first = 0;
    int end = 0;       // one past the last item of the line
    bool lastOfParagraph = false;
};

// Length along the line of items [a, b), trailing spaces left out.
double MeasureRange(const std::vector<Item>& items, int a, int b, double spacing)
{
    while (b > a && items[size_t(b - 1)].kind == Kind::Space)
        --b;
    double len = 0;
    for (int i = a; i < b; ++i)
        len += items[size_t(i)].advance;
    return b - a > 1 ? len + spacing * (b - a - 1) : len;
}

bool BreakAllowed(const std::vector<Item>& items, int b)
{
    char16_t before = items[size_t(b - 1)].unit.ch;
    char16_t after = items[size_t(b)].unit.ch;
    if (IsWordChar(before) && IsWordChar(after))
        return false;
    return !ForbiddenAtLineStart(after) && !ForbiddenAtLineEnd(before);
}

// Breaks one paragraph into lines no longer than `limit` (when limit > 0).
void BreakParagraph(const std::vector<Item>& items, int from, int to, double limit, double spacing,
                    std::vector<LineRange>& out)
{
    int start = from;
    while (true) {
        int end = to;
        if (limit > 0) {
            double len = 0;
            for (int i = start; i < to; ++i) {
                const Item& it = items[size_t(i)];
                double next = len + (i > start ? spacing : 0) + it.advance;
                if (next > limit + 1e-6 && it.kind != Kind::Space && i > start) {
                    end = i;
                    break;
                }
                len = next;
            }
        }
        if (end < to) {
            // Step back to a place where a line may end and the next begin.
            int b = end;
            while (b > start + 1 && !BreakAllowed(items, b))
                --b;
            if (b > start + 1 || BreakAllowed(items, b))
                end = b;
        }
        out.push_back(LineRange{start, end, end >= to});
        if (end >= to)
            return;
        start = end;
        // Spaces at a break belong to neither line.
        while (start < to && items[size_t(start)].unit.ch == u' ')
            ++start;
        if (start >= to) {
            out.back().lastOfParagraph = true;
            return;
        }
    }
}

QTransform RotationAbout(QPointF centre, double degrees)
{
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
    return t;
}

} // namespace

VerticalForm VerticalFormOf(char16_t c)
{
    if (c < 0x100 || (c >= 0xFF61 && c <= 0xFF9F))
        return VerticalForm::Sideways;
    if (In(c, u"、。，．") || In(c, kSmallKana))
        return VerticalForm::Shifted;
    if (In(c, u"ー〜～…‥―—‐－−＝：；＿｜（）［］｛｝＜＞〈〉《》「」『』【】〔〕〖〗〘〙〚〛"))
        return VerticalForm::Turned;
    return VerticalForm::Upright;
}

bool ForbiddenAtLineStart(char16_t c)
{
    return In(c, u"、。，．」』）］｝〕〉》】〙〗ー・：；？！ヽヾゝゞ々〻‐゠–〜～…‥") || In(c, kSmallKana)
           || In(c, u")]},.!?:;%｡｣､ｰ");
}

bool ForbiddenAtLineEnd(char16_t c)
{
    return In(c, u"「『（［｛〔〈《【〘〖([{｢");
}

std::vector<TextUnit> DecodeCp932(const char* text)
{
    std::vector<TextUnit> out;
    if (!text)
        return out;
    size_t n = std::strlen(text);
    for (size_t i = 0; i < n;) {
        uint8_t b = uint8_t(text[i]);
        TextUnit u;
        u.byteOffset = int(i);
        if (b < 0x80) {
            u.ch = b;
            u.byteLength = 1;
        } else if (b >= 0xA1 && b <= 0xDF) {
            u.ch = char16_t(0xFF61 + (b - 0xA1));
            u.byteLength = 1;
        } else if (IsDBCSLeadByte(b) && i + 1 < n) {
            u.ch = DecodeCode(text + i, 2);
            u.byteLength = 2;
        } else {
            u.ch = 0xFFFD;
            u.byteLength = 1;
        }
        i += size_t(u.byteLength);
        out.push_back(u);
    }
    return out;
}

FaceMeasure MeasureFace(const FontSpec& font)
{
    return FaceMeasureOf(font, CacheKey(font));
}

double AdvanceOf(const FontSpec& font, char16_t c)
{
    return MeasureChar(font, c).advance;
}

QRectF InkOf(const FontSpec& font, char16_t c)
{
    return MeasureChar(font, c).ink;
}

FontSpec FontSpecOf(const char* face, int style)
{
    FontSpec f;
    std::string name = face ? Cp932ToUtf8(face) : std::string();
    f.families = FaceFamilies(QString::fromStdString(name));
    f.bold = style == kStyleBold || style == kStyleBoldItalic;
    f.italic = style == kStyleItalic || style == kStyleBoldItalic;
    return f;
}

QPointF Layout::ToPage(QPointF p) const
{
    return rotation == 0 ? p : RotationAbout(rect.center(), rotation).map(p);
}

QPointF Layout::FromPage(QPointF p) const
{
    return rotation == 0 ? p : RotationAbout(rect.center(), -rotation).map(p);
}

Layout LayoutText(const TextDrawParams& params, const LayoutOptions& options)
{
    Layout L;
    if (!params.text || params.charWidth <= 0 || params.charHeight <= 0)
        return L;
    L.valid = true;
    L.vertical = params.direction == kDirectionVertical;
    // Sizes from a damaged record are held to ten metres.
    L.charWidth = std::min(params.charWidth, kMaxCharSize);
    L.charHeight = std::min(params.charHeight, kMaxCharSize);
    L.font = FontSpecOf(params.face, params.style);
    L.face = MeasureFace(L.font);
    L.textBytes = params.text;
    const RECT& r = params.rect;
    L.rect = QRectF(QPointF(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                    QPointF(std::max(r.left, r.right), std::max(r.top, r.bottom)));
    L.rotation = std::fmod(double(params.rotation), 3600.0) / 10.0;

    const double W = L.charWidth, H = L.charHeight;
    const bool vert = L.vertical;
    const double alongUnit = vert ? H : W;
    const double crossUnit = vert ? W : H;
    const double spacing = SpacingOf(params.charSpacing, alongUnit);
    const double gap = LineGapOf(params.lineSpacing, crossUnit);
    const double extent = vert ? L.rect.height() : L.rect.width();
    const double limit = params.lineBreak == 1 && extent > 0 ? extent : 0;

    // Characters with their advances, and the paragraph ends.
    std::vector<Item> items;
    std::vector<std::pair<int, int>> paragraphs;
    int paraStart = 0;
    std::vector<TextUnit> units = DecodeCp932(params.text);
    for (size_t i = 0; i < units.size(); ++i) {
        const TextUnit& u = units[i];
        if (u.ch == u'\r' || u.ch == u'\n') {
            paragraphs.emplace_back(paraStart, int(items.size()));
            paraStart = int(items.size());
            if (u.ch == u'\r' && i + 1 < units.size() && units[i + 1].ch == u'\n')
                ++i;
            continue;
        }
        Item it;
        it.unit = u;
        char16_t measured = u.ch == u'\t' ? u' ' : u.ch;
        double ratio = u.ch < 0x20 && u.ch != u'\t' ? 0.0 : AdvanceOf(L.font, measured);
        if (u.ch < 0x20 && u.ch != u'\t')
            it.kind = Kind::Control;
        else if (IsSpace(u.ch))
            it.kind = Kind::Space;
        else if (!vert)
            it.kind = Kind::Upright;
        else {
            switch (VerticalFormOf(u.ch)) {
            case VerticalForm::Sideways: it.kind = Kind::Sideways; break;
            case VerticalForm::Turned: it.kind = Kind::Turned; break;
            case VerticalForm::Shifted: it.kind = Kind::Shifted; break;
            default: it.kind = Kind::Upright; break;
            }
            // The face's own vertical form, where it has one, stands upright
            // in its cell in place of the turned or shifted one.
            if (it.kind != Kind::Sideways)
                if (const CharMeasure m = MeasureChar(L.font, u.ch); m.vertical) {
                    it.kind = Kind::Alternate;
                    ratio = m.verticalAdvance;
                }
        }
        it.ratio = ratio;
        if (!vert)
            it.advance = ratio * W;
        else if (it.kind == Kind::Sideways || (it.kind == Kind::Space && u.ch != 0x3000))
            it.advance = ratio * H;
        else if (it.kind == Kind::Control)
            it.advance = 0;
        else
            it.advance = H; // upright cells are one em high whatever the face's widths
        items.push_back(it);
    }
    paragraphs.emplace_back(paraStart, int(items.size()));

    std::vector<LineRange> ranges;
    for (auto [a, b] : paragraphs) {
        if (a == b)
            ranges.push_back(LineRange{a, b, true});
        else
            BreakParagraph(items, a, b, limit, spacing, ranges);
    }
    // A paragraph that fills one line only is distributed over the width too.
    std::vector<bool> singleLine(ranges.size(), false);
    for (size_t i = 0; i < ranges.size(); ++i)
        singleLine[i] = ranges[i].lastOfParagraph && (i == 0 || ranges[i - 1].lastOfParagraph);

    const int n = int(ranges.size());
    const double block = n * crossUnit + (n - 1) * gap;
    double crossOrigin;
    if (!vert)
        crossOrigin = L.rect.top() + (options.centreBlock ? (L.rect.height() - block) / 2 : 0);
    else
        crossOrigin = L.rect.right() - (options.centreBlock ? (L.rect.width() - block) / 2 : 0);
    const double alongStart = vert ? L.rect.top() : L.rect.left();
    const double emAsc = L.face.emAscent;

    bool any = false;
    QRectF occ;
    for (int li = 0; li < n; ++li) {
        const LineRange& lr = ranges[size_t(li)];
        int contentEnd = lr.end;
        while (contentEnd > lr.first && items[size_t(contentEnd - 1)].kind == Kind::Space)
            --contentEnd;
        double len = MeasureRange(items, lr.first, lr.end, spacing);
        double offset = 0, extra = 0;
        switch (params.alignment) {
        case kAlignCentre:
            offset = (extent - len) / 2;
            break;
        case kAlignRight:
            offset = extent - len;
            break;
        case kAlignJustify: {
            bool distribute = !lr.lastOfParagraph || singleLine[size_t(li)];
            int gaps = contentEnd - lr.first - 1;
            if (distribute && extent > len) {
                if (gaps > 0)
                    extra = (extent - len) / gaps;
                else
                    offset = (extent - len) / 2;
            }
            break;
        }
        default:
            break;
        }

        LaidLine line;
        line.first = int(L.glyphs.size());
        if (!vert) {
            line.crossStart = crossOrigin + li * (crossUnit + gap);
            line.crossEnd = line.crossStart + crossUnit;
        } else {
            line.crossEnd = crossOrigin - li * (crossUnit + gap);
            line.crossStart = line.crossEnd - crossUnit;
        }
        const double baseline = line.crossStart + emAsc * H;       // horizontal
        const double columnCentre = (line.crossStart + line.crossEnd) / 2; // vertical
        double pos = alongStart + offset;
        line.start = line.end = pos;
        for (int i = lr.first; i < lr.end; ++i) {
            const Item& it = items[size_t(i)];
            LaidGlyph g;
            g.ch = it.unit.ch;
            g.byteOffset = it.unit.byteOffset;
            g.byteLength = it.unit.byteLength;
            g.drawn = it.kind != Kind::Space && it.kind != Kind::Control;
            const double a = pos;
            if (!vert) {
                g.cell = QRectF(a, line.crossStart, it.advance, H);
                g.origin = QPointF(a, baseline);
            } else {
                g.cell = QRectF(line.crossStart, a, W, it.advance);
                const QPointF centre(columnCentre, a + it.advance / 2);
                if (it.kind == Kind::Sideways || it.kind == Kind::Turned) {
                    // Turned a quarter clockwise: the glyph's top faces right,
                    // its em box (W high in that font) centred on the cell.
                    const double adv = it.ratio * H;
                    g.angle = 90;
                    g.acrossFont = true;
                    g.origin = QPointF(centre.x() + (0.5 - emAsc) * W, centre.y() - adv / 2);
                } else {
                    const double adv = it.ratio * W;
                    g.origin = QPointF(centre.x() - adv / 2, a + emAsc * H);
                    g.verticalForm = it.kind == Kind::Alternate;
                    if (it.kind == Kind::Shifted) {
                        // The vertical form: the ink mirrored through the
                        // centre of its cell, so it sits to the upper right.
                        QRectF ink = InkOf(L.font, it.unit.ch);
                        QPointF box(it.ratio / 2, 0.5 - emAsc);
                        QPointF d = 2 * (box - ink.center());
                        g.origin += QPointF(d.x() * W, d.y() * H);
                    }
                }
            }
            L.glyphs.push_back(g);
            pos += it.advance + extra;
            if (i + 1 < lr.end)
                pos += spacing;
            if (i < contentEnd)
                line.end = a + it.advance;
        }
        line.count = int(L.glyphs.size()) - line.first;
        L.lines.push_back(line);

        QRectF band = !vert ? QRectF(QPointF(line.start, line.crossStart), QPointF(line.end, line.crossEnd))
                            : QRectF(QPointF(line.crossStart, line.start), QPointF(line.crossEnd, line.end));
        if (!any)
            occ = band;
        // By hand: united() drops empty rectangles, and an empty line counts.
        occ.setCoords(std::min(occ.left(), band.left()), std::min(occ.top(), band.top()),
                      std::max(occ.right(), band.right()), std::max(occ.bottom(), band.bottom()));
        any = true;
    }
    L.occupied = occ;
    return L;
}

} // namespace textdraw
