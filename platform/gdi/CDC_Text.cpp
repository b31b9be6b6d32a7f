// Fonts and text: CP932 text drawn and measured with Qt fonts, faces mapped
// onto the installed Japanese fonts.
#include "platform/gdi/CDC.h"

#include "platform/gdi/FontFaces.h"
#include "platform/gdi/FontSubstitution.h"
#include "platform/gdi/VerticalGlyphs.h"
#include "platform/text/Cp932.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEngine>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

int RoundPx(double v)
{
    return int(std::lround(v));
}

// The largest em, in device pixels either way, that text is drawn in.
// FreeType renders no glyph over 32,767 pixels either way, and Qt's raster
// engine then copies the glyph from an empty bitmap; an em of 16,384 leaves
// room for glyphs twice as wide as it. No page at any printer's resolution
// holds text that large: only a mapping or a width blown up past sense does.
constexpr double kMaxEmPixels = 16384;

// A font size in whole pixels, at least 1 and at most one past the bound
// (Drawable refuses it there), whatever a damaged height and scale give.
int FontPx(double v)
{
    if (!(v >= 1))
        return 1;
    return RoundPx(std::min(v, kMaxEmPixels + 1));
}

// Whether text in font can be drawn through the painter's transform: its em,
// stretched, stays within the bound both ways whichever way it is turned.
bool Drawable(QPainter* p, const QFont& font)
{
    const QTransform t = p->deviceTransform();
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const double em = font.pixelSize() * scale;
    const double stretch = font.stretch() > 0 ? font.stretch() / 100.0 : 1.0;
    return std::isfinite(em) && em <= kMaxEmPixels && em * stretch <= kMaxEmPixels;
}

// The widest em, in device pixels, that text goes through Qt's glyph cache
// at. FreeType cannot render a glyph whose rows cross much more than 700
// pixels of outline (the IPA faces fail from ems of about 800 pixels wide at
// any height; ems thousands of pixels tall and a pixel wide render), and
// Qt's glyph loader then copies the glyph from a null bitmap. Only a font
// stretched some tens of times, or a transform far from square, makes such
// glyphs at a size the cache takes: those are filled as outlines, as Qt
// fills all larger text.
constexpr double kMaxCachedEmExtent = 512;

// The largest em, scaled by the transform, that Qt renders into its glyph
// cache rather than filling the outline (its QT_MAX_CACHED_GLYPH_SIZE).
double CachedGlyphSize()
{
    static const double size = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE", &ok);
        return ok ? double(v) : 64.0;
    }();
    return size;
}

// Whether text in font, drawn through the painter's transform, would go
// through the glyph cache with an em too wide for it.
bool NeedsOutlines(QPainter* p, const QFont& font)
{
    if (!p->paintEngine() || p->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QTransform t = p->deviceTransform();
    const double px = font.pixelSize();
    // Qt caches glyphs up to and with that size; a pixel more leaves out no
    // text it caches, and filling what it would fill itself changes nothing.
    const double cached = CachedGlyphSize() + 1;
    if (!(px * px * std::abs(t.determinant()) < cached * cached))
        return false;
    const double stretch = font.stretch() > 0 ? font.stretch() / 100.0 : 1.0;
    const double wide = px * (stretch * std::abs(t.m11()) + std::abs(t.m21()));
    return wide > kMaxCachedEmExtent;
}

// An outline filled as Qt fills text too large for its glyph cache.
void FillTextOutline(QPainter* p, const QPainterPath& outline)
{
    const bool antialiased = p->testRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::Antialiasing, p->testRenderHint(QPainter::TextAntialiasing) &&
                                                 !(p->font().styleStrategy() & QFont::NoAntialias));
    p->fillPath(outline, p->pen().brush());
    p->setRenderHint(QPainter::Antialiasing, antialiased);
}

QString FaceOf(const LOGFONTA& lf)
{
    size_t n = strnlen(lf.lfFaceName, LF_FACESIZE);
    return QString::fromStdString(Cp932ToUtf8(std::string_view(lf.lfFaceName, n)));
}

QString TextOf(const char* text, int count)
{
    if (!text)
        return QString();
    size_t n = count < 0 ? std::strlen(text) : size_t(count);
    return QString::fromStdString(Cp932ToUtf8(std::string_view(text, n)));
}

// What a made font depends on: the logical font's fields that shape it,
// the output scale, and the resolution a default size is taken at.
struct FontKey {
    LONG height, width, weight;
    BYTE italic, underline, strikeOut;
    char face[LF_FACESIZE];
    double sx, sy;
    int logPixelsY;

    bool operator==(const FontKey& o) const
    {
        return height == o.height && width == o.width && weight == o.weight && italic == o.italic &&
               underline == o.underline && strikeOut == o.strikeOut && sx == o.sx && sy == o.sy &&
               logPixelsY == o.logPixelsY && std::strncmp(face, o.face, LF_FACESIZE) == 0;
    }
};

struct FontKeyHash {
    size_t operator()(const FontKey& k) const
    {
        size_t h = std::hash<std::string_view>()(std::string_view(k.face, strnlen(k.face, LF_FACESIZE)));
        for (long long v : {(long long)k.height, (long long)k.width, (long long)k.weight,
                            (long long)(k.italic | k.underline << 8 | k.strikeOut << 16), (long long)k.logPixelsY})
            h = h * 1000003u ^ std::hash<long long>()(v);
        return h * 1000003u ^ std::hash<double>()(k.sx) ^ std::hash<double>()(k.sy) * 31u;
    }
};

// Fonts are made once per face, size and scale and kept: a QFont made anew
// for every line of text looks its face up again each time. Per thread, as
// pages are drawn on worker threads too. Glyph runs draw from the font's
// faces (RawFaceOf) and never load the font's own engines; text drawn
// through the font ties them to the kept font (HoldEngines).
QFont CachedFont(const FontKey& key, const std::function<QFont()>& make)
{
    // A flyer of many sizes and widths draws with several hundred: a smaller
    // cap emptied the cache in every paint.
    constexpr size_t kMaxFonts = 4096;
    thread_local std::unordered_map<FontKey, QFont, FontKeyHash> fonts;
    if (auto it = fonts.find(key); it != fonts.end())
        return it->second;
    if (fonts.size() >= kMaxFonts)
        fonts.clear();
    return fonts.emplace(key, make()).first->second;
}

// Asking a metric ties a font made by CachedFont (and its copies, which
// share its engines) to its engines in Qt's font cache. The painter draws
// with a copy resolved anew at every setFont, which only borrows them:
// without a font holding them, the cache let them go whenever it grew, and
// every paint loaded them again under the font database's lock, which all
// drawing threads share.
void HoldEngines(const QFont& font)
{
    (void)QFontMetricsF(font).ascent();
}

// A face's glyph for each one-character piece, whatever its size.
struct GlyphTable {
    std::unordered_map<std::string, quint32> glyphs;
    std::unordered_map<std::string, quint32> verticalGlyphs;
};

// The glyph table of raw's face, kept per thread: a page at a new size looks
// up the glyphs it drew at the last one.
std::shared_ptr<GlyphTable> GlyphTableOf(const QRawFont& raw)
{
    constexpr qsizetype kMaxTables = 256;
    thread_local QHash<QString, std::shared_ptr<GlyphTable>> tables;
    // Glyph numbers belong to the face's file, whatever its size.
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName();
    if (auto it = tables.constFind(key); it != tables.constEnd())
        return *it;
    if (tables.size() >= kMaxTables)
        tables.clear();
    return *tables.insert(key, std::make_shared<GlyphTable>());
}

// The face a font draws with, and its glyph for each one-character piece.
// A glyph of 0 sends the piece through the text engine: a character the face
// lacks takes a fallback face there, and a cluster may shape differently.
struct RawFace {
    QString family; // of the font's own face, as QFontInfo gives it
    QRawFont raw;
    std::shared_ptr<GlyphTable> table;

    quint32 GlyphOf(const char* bytes, int length) const
    {
        return Find(table->glyphs, bytes, length, [this](const QString& s, uint) {
            const QList<quint32> found = raw.glyphIndexesForString(s);
            return found.size() == 1 ? found[0] : 0;
        });
    }
    // The face's vertical-writing alternate of the piece; 0 when it has none.
    quint32 VerticalGlyphOf(const char* bytes, int length) const
    {
        return Find(table->verticalGlyphs, bytes, length,
                    [this](const QString&, uint c) { return ::VerticalGlyphOf(raw, c); });
    }

private:
    template <class Look>
    quint32 Find(std::unordered_map<std::string, quint32>& known, const char* bytes, int length, Look look) const
    {
        if (!raw.isValid() || length <= 0)
            return 0;
        std::string key(bytes, size_t(length));
        if (auto it = known.find(key); it != known.end())
            return it->second;
        quint32 glyph = 0;
        const QString s = TextOf(bytes, length);
        const QList<uint> ucs = s.toUcs4();
        if (ucs.size() == 1 && QChar::category(ucs[0]) != QChar::Other_Control && raw.supportsCharacter(ucs[0]))
            glyph = look(s, ucs[0]);
        if (known.size() > 4096)
            known.clear();
        return known.emplace(std::move(key), glyph).first->second;
    }
};

// The faces this thread drew text with, by font and size.
thread_local QHash<QFont, std::shared_ptr<const RawFace>> t_rawFaces;

// Shared, not referred to in place: a face looked up later may grow or clear
// the cache while the caller still draws with this one.
std::shared_ptr<const RawFace> RawFaceOf(const QFont& font)
{
    constexpr size_t kMaxFaces = 4096;
    auto& faces = t_rawFaces;
    if (auto it = faces.find(font); it != faces.end())
        return *it;
    if (size_t(faces.size()) >= kMaxFaces)
        faces.clear();
    auto face = std::make_shared<RawFace>();
    // The face the font draws with where it writes Japanese itself: asking
    // for a Japanese face apart loads two more engines for every size, and
    // each engine loaded sweeps Qt's whole font cache once it is large.
    const FontFaces sized = FacesOf(font);
    face->family = sized.own.familyName();
    face->raw = sized.japanese;
    face->table = GlyphTableOf(face->raw);
    return *faces.insert(font, std::move(face));
}

} // namespace

void ForgetSizedFaces()
{
    t_rawFaces.clear();
    ForgetSharedGlyphs();
}

namespace {

// Device pixels added around a glyph's reach, for rounding and antialiasing.
constexpr double kGlyphCullSlack = 8;

// Whether the family has a bold style of its own; the IPA faces have not.
bool FamilyHasBold(const QString& family)
{
    thread_local QHash<QString, bool> mine;
    if (auto it = mine.find(family); it != mine.end())
        return *it;
    // The font database is asked once in the process: its lock is the one
    // every thread's font set-up waits on.
    static std::mutex mutex;
    static QHash<QString, bool> known;
    bool bold = false;
    {
        std::lock_guard lock(mutex);
        if (auto it = known.find(family); it != known.end()) {
            bold = *it;
        } else {
            for (const QString& style : QFontDatabase::styles(family))
                bold = bold || QFontDatabase::weight(family, style) >= QFont::DemiBold;
            known.insert(family, bold);
        }
    }
    return *mine.insert(family, bold);
}

// How a bold font of a face without a bold style of its own is made bold.
// The raster engine widens such glyphs only in its glyph cache; glyphs too
// big for that cache are filled from the plain outlines and would come out
// regular. Vector engines strike the glyph twice, side by side, which
// thickens upright strokes only. Both get the widening the glyph cache
// gives (a twenty-fourth of the em, all round) as a stroke of the outline,
// so that bold looks the same on the screen, in pictures, PDF and print.
enum class OwnBold { None, Stroke, RegularAndStroke };

// family: the font's own face's (QFontInfo's).
OwnBold OwnBoldOf(QPainter* p, const QFont& font, const QString& family)
{
    if (font.weight() < QFont::DemiBold || !p->paintEngine() || FamilyHasBold(family))
        return OwnBold::None;
    if (p->paintEngine()->type() != QPaintEngine::Raster)
        return OwnBold::RegularAndStroke;
    const double cached = CachedGlyphSize();
    const double size = font.pixelSize();
    if (size * size * std::abs(p->deviceTransform().determinant()) < cached * cached)
        return OwnBold::None;
    return OwnBold::Stroke;
}

// Text drawn at pos, made bold where the engine would not (OwnBoldOf);
// outlined: filled as its outline (NeedsOutlines).
void DrawTextPiece(QPainter* p, const QFont& font, OwnBold bold, const QPointF& pos, const QString& s,
                   bool outlined = false)
{
    HoldEngines(font);
    if (outlined) {
        QPainterPath outline;
        outline.addText(pos, font, s);
        FillTextOutline(p, outline);
        if (bold == OwnBold::Stroke)
            p->strokePath(outline, QPen(p->pen().color(), font.pixelSize() / 24.0, Qt::SolidLine, Qt::FlatCap,
                                        Qt::MiterJoin));
        return;
    }
    if (bold == OwnBold::None) {
        p->drawText(pos, s);
        return;
    }
    QFont face = font;
    if (bold == OwnBold::RegularAndStroke) {
        face.setWeight(QFont::Normal);
        p->setFont(face);
    }
    p->drawText(pos, s);
    p->setFont(font);
    QPainterPath outline;
    outline.addText(pos, face, s);
    p->strokePath(outline, QPen(p->pen().color(), font.pixelSize() / 24.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

// One glyph of raw at the painter's origin, made bold where the engine would
// not (OwnBoldOf) as DrawTextPiece makes text bold: its outline stroked.
void DrawGlyphPiece(QPainter* p, const QRawFont& raw, quint32 glyph, OwnBold bold, int pixelSize, bool outlined)
{
    if (outlined) {
        FillTextOutline(p, raw.pathForGlyph(glyph));
    } else {
        QGlyphRun one;
        one.setRawFont(raw);
        one.setGlyphIndexes({glyph});
        one.setPositions({QPointF(0, 0)});
        p->drawGlyphRun(QPointF(0, 0), one);
    }
    if (bold != OwnBold::None)
        p->strokePath(raw.pathForGlyph(glyph),
                      QPen(p->pen().color(), pixelSize / 24.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

} // namespace

QFont CDC::MakeQFont(bool attribute) const
{
    const FontData* fd = CurFont();
    const LOGFONTA lf = fd ? fd->lf : LOGFONTA{};
    double sx = attribute ? CDC::OutputScaleX() : OutputScaleX();
    double sy = attribute ? CDC::OutputScaleY() : OutputScaleY();
    if (attribute && IsPreviewDC()) {
        sx = std::abs(double(m_state.vpExt.cx) / m_state.winExt.cx);
        sy = std::abs(double(m_state.vpExt.cy) / m_state.winExt.cy);
    }
    FontKey key{lf.lfHeight, lf.lfWidth, lf.lfWeight, lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, {}, sx, sy,
                lf.lfHeight == 0 ? m_caps.logPixelsY : 0};
    std::memcpy(key.face, lf.lfFaceName, LF_FACESIZE);
    return CachedFont(key, [&] { return MakeQFont(lf, sx, sy, m_caps.logPixelsY); });
}

QFont CDC::MakeQFont(const LOGFONTA& lf, double sx, double sy, int logPixelsY)
{
    QFont f;
    f.setFamilies(FaceFamilies(FaceOf(lf)));
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    if (lf.lfHeight < 0) {
        f.setPixelSize(FontPx(-double(lf.lfHeight) * sy));
    } else {
        // A positive height is the cell (ascent plus descent), zero a default size.
        int cell = lf.lfHeight > 0 ? FontPx(lf.lfHeight * sy) : FontPx(MulDiv(16, logPixelsY, 96));
        f.setPixelSize(cell);
        // The font's metrics, from its face without loading its engines.
        const QRawFont face = FacesOf(f).own;
        double h = face.ascent() + face.descent();
        if (h > 0 && cell <= kMaxEmPixels)
            f.setPixelSize(FontPx(double(cell) * cell / h));
    }
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfWidth != 0) {
        double avg = FacesOf(f).own.averageCharWidth();
        double want = std::abs(double(lf.lfWidth)) * sx;
        // Qt's own bounds: a face at most forty times as wide as it is high.
        if (avg > 0)
            f.setStretch(RoundPx(std::clamp(want * 100.0 / avg, 1.0, 4000.0)));
    }
    return f;
}

void CDC::DrawTextLine(QPainter* p, const QFont& font, QPoint ref, int dx, int baselineDy, const QString& s,
                       const int* advances, int advanceCount)
{
    if (!Drawable(p, font))
        return;
    QFontMetrics fm(font);
    const FontData* fd = CurFont();
    double esc = fd ? fd->lf.lfEscapement / 10.0 : 0.0;
    p->save();
    p->translate(ref);
    if (esc != 0.0)
        p->rotate(-esc); // counter-clockwise on the screen
    p->setFont(font);
    if (m_state.bkMode == OPAQUE) {
        int width = fm.horizontalAdvance(s);
        p->fillRect(QRect(dx, baselineDy - fm.ascent(), width, fm.ascent() + fm.descent()),
                    QColor::fromRgb(ToQRgb(m_state.bkColor)));
    }
    p->setPen(QColor::fromRgb(ToQRgb(m_state.textColor)));
    const OwnBold ownBold = OwnBoldOf(p, font, QFontInfo(font).family());
    const bool outlined = NeedsOutlines(p, font);
    if (!advances) {
        DrawTextPiece(p, font, ownBold, QPointF(dx, baselineDy), s, outlined);
    } else {
        double x = dx;
        for (int i = 0; i < s.size(); ++i) {
            QString ch = s.mid(i, s.at(i).isHighSurrogate() ? 2 : 1);
            DrawTextPiece(p, font, ownBold, QPointF(x, baselineDy), ch, outlined);
            x += i < advanceCount ? advances[i] : fm.horizontalAdvance(ch);
            if (ch.size() == 2)
                ++i;
        }
    }
    p->restore();
}

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    return ExtTextOut(x, y, 0, nullptr, text, count, nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count, const int* dx)
{
    if (count < 0)
        return FALSE;
    QString s = TextOf(text, count);
    bool updateCp = (m_state.textAlign & TA_UPDATECP) != 0;
    QPoint ref = ToOutput(updateCp ? POINT(m_state.curPos) : POINT{x, y});
    QPainter* p = Setup(false, false, false);
    if (!p)
        return FALSE;
    QRect box = rect ? OutputRect(rect->left, rect->top, rect->right, rect->bottom) : QRect();
    if (rect && (options & ETO_OPAQUE))
        p->fillRect(box, QColor::fromRgb(ToQRgb(m_state.bkColor)));
    if (rect && (options & ETO_CLIPPED))
        p->setClipRect(box, m_state.clip ? Qt::IntersectClip : Qt::ReplaceClip);

    QFont font = MakeQFont();
    QFontMetrics fm(font);
    // Per-byte advances become per-character ones: a double-byte character
    // takes the sum of its two entries.
    std::vector<int> adv;
    if (dx && text) {
        for (int i = 0; i < count; ++i) {
            int a = dx[i];
            if (IsDBCSLeadByte(BYTE(text[i])) && i + 1 < count)
                a += dx[++i];
            adv.push_back(std::max(0, RoundPx(a * OutputScaleX())));
        }
    }
    UINT align = m_state.textAlign;
    // The run's width only where something needs it: left-aligned text
    // drawn without a background never does.
    const bool needWidth = (align & (TA_CENTER | TA_RIGHT)) || updateCp;
    int width = 0;
    if (!adv.empty())
        for (int a : adv)
            width += a;
    else if (needWidth)
        width = fm.horizontalAdvance(s);
    int hx = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        hx = -width / 2;
    else if (align & TA_RIGHT)
        hx = -width;
    int vy = fm.ascent();
    if ((align & TA_BASELINE) == TA_BASELINE)
        vy = 0;
    else if (align & TA_BOTTOM)
        vy = -fm.descent();
    DrawTextLine(p, font, ref, hx, vy, s, adv.empty() ? nullptr : adv.data(), int(adv.size()));
    if (rect && (options & ETO_CLIPPED))
        m_clipApplied = false;
    if (updateCp) {
        SIZE w{width, 0};
        if (!IsPreviewDC())
            DPtoLP(&w);
        m_state.curPos.x += w.cx;
    }
    Touched();
    return TRUE;
}

BOOL CDC::GlyphRunOut(const POINT* points, const char* text, const int* offsets, const int* lengths, int count)
{
    if (!points || !text || !offsets || !lengths || count < 0)
        return FALSE;
    const UINT align = m_state.textAlign;
    const bool plain = (align & (TA_CENTER | TA_RIGHT | TA_UPDATECP)) == 0 && (align & TA_BASELINE) == TA_BASELINE &&
                       m_state.bkMode != OPAQUE;
    if (!plain) {
        for (int i = 0; i < count; ++i)
            ExtTextOut(points[i].x, points[i].y, 0, nullptr, text + offsets[i], lengths[i], nullptr);
        return TRUE;
    }
    if (count == 0)
        return TRUE;
    QPainter* p = Setup(false, false, false);
    if (!p)
        return FALSE;
    const QFont font = MakeQFont();
    if (!Drawable(p, font))
        return TRUE;
    const FontData* fd = CurFont();
    const double esc = fd ? fd->lf.lfEscapement / 10.0 : 0.0;
    p->save();
    const QTransform base = p->transform();
    // Glyph runs only where they give the text engine's own pixels: upright,
    // without underline or strike-out (drawn under each piece's advance), and
    // small enough to come from the glyph cache (bigger ones are filled as
    // outlines, which a run places a shade differently).
    constexpr double kCachedGlyphSize = 64;
    const std::shared_ptr<const RawFace> face = RawFaceOf(font);
    const OwnBold ownBold = OwnBoldOf(p, font, face->family);
    const bool runs = esc == 0.0 && !font.underline() && !font.strikeOut() && base.isAffine() &&
                      ownBold == OwnBold::None &&
                      font.pixelSize() * std::sqrt(std::abs(base.determinant())) < kCachedGlyphSize &&
                      !NeedsOutlines(p, font);
    // A piece the run cannot take (turned, or too big for the glyph cache)
    // that is one glyph of the face skips the text engine all the same: the
    // glyph drawn alone at the origin of the piece's own transform is what
    // the engine draws for it, without shaping it at every paint, and made
    // bold as the text is, the outline of the glyph stroked. Pixel targets
    // only: a vector engine writes the piece's characters beside it.
    const bool alone = !font.underline() && !font.strikeOut() && base.isAffine() && p->paintEngine() &&
                       p->paintEngine()->type() == QPaintEngine::Raster;
    // A face named with a leading @ sets its vertical-writing alternates,
    // as glyphs on every target: the characters have no code of their own.
    const bool verticalForms = fd && fd->lf.lfFaceName[0] == '@';
    // A PDF names the text of a glyph through the face's character map,
    // where an alternate has no entry: a reader would find nothing there.
    // Each alternate there gets its character as well, drawn where the
    // alternate stands but clipped to a speck off the page, so that it is
    // searched and copied and never seen (no transparency either, which an
    // EPS made from the PDF would turn into a picture).
    const bool nameForms = verticalForms && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Pdf;
    std::vector<int> named;
    std::shared_ptr<const RawFace> regularFace;
    if (verticalForms && ownBold != OwnBold::None) {
        QFont regular = font;
        regular.setWeight(QFont::Normal);
        regularFace = RawFaceOf(regular);
    }
    // On pixels, a glyph whose reach lies wholly outside the clip is left
    // out: a band of a large repaint would otherwise draw, and clip away,
    // every glyph of each line that crosses it. The reach is three ems
    // (stretched) around the glyph's origin, whichever way it is turned.
    std::optional<QRectF> reach;
    if (alone) {
        QRectF box(0, 0, p->device()->width(), p->device()->height());
        if (m_state.clip)
            box &= QRectF(m_state.clip->boundingRect());
        const double em = 3.0 * font.pixelSize() * std::max(1.0, font.stretch() / 100.0);
        const double rx = em * (std::abs(base.m11()) + std::abs(base.m21())) + kGlyphCullSlack;
        const double ry = em * (std::abs(base.m12()) + std::abs(base.m22())) + kGlyphCullSlack;
        reach = box.adjusted(-rx, -ry, rx, ry);
    }
    p->setFont(font);
    p->setPen(QColor::fromRgb(ToQRgb(m_state.textColor)));
    // Pieces that are one glyph of the face go out as one glyph run at the
    // places given; the rest (fallback faces, clusters) one by one.
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(count);
    positions.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (lengths[i] < 0)
            continue;
        const QPoint ref = ToOutput(points[i]);
        const quint32 alternate = verticalForms ? face->VerticalGlyphOf(text + offsets[i], lengths[i]) : 0;
        const quint32 glyph = alternate ? alternate : runs || alone ? face->GlyphOf(text + offsets[i], lengths[i]) : 0;
        if (glyph && reach && !reach->contains(base.map(QPointF(ref))))
            continue;
        if (alternate && nameForms)
            named.push_back(i);
        if (glyph && runs) {
            glyphs.push_back(glyph);
            positions.push_back(QPointF(ref));
            continue;
        }
        QTransform t = base;
        t.translate(ref.x(), ref.y());
        if (esc != 0.0)
            t.rotate(-esc);
        p->setTransform(t);
        const bool outlined = NeedsOutlines(p, font);
        if (glyph) {
            DrawGlyphPiece(p, alternate && regularFace ? regularFace->raw : face->raw, glyph, ownBold,
                           font.pixelSize(), outlined);
            continue;
        }
        DrawTextPiece(p, font, ownBold, QPointF(0, 0), TextOf(text + offsets[i], lengths[i]), outlined);
    }
    if (!glyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(face->raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        p->setTransform(base);
        p->drawGlyphRun(QPointF(0, 0), run);
    }
    if (!named.empty()) {
        p->setTransform(QTransform());
        p->setClipRect(QRectF(-16, -16, 1, 1), Qt::ReplaceClip);
        p->setFont(font);
        for (int i : named) {
            const QPoint ref = ToOutput(points[i]);
            QTransform at = base;
            at.translate(ref.x(), ref.y());
            if (esc != 0.0)
                at.rotate(-esc);
            p->setTransform(at);
            p->drawText(QPointF(0, 0), TextOf(text + offsets[i], lengths[i]));
        }
    }
    p->restore();
    Touched();
    return TRUE;
}

CSize CDC::GetTextExtent(const char* text, int count) const
{
    QFont font = MakeQFont(true);
    QFontMetrics fm(font);
    SIZE s{fm.horizontalAdvance(TextOf(text, count < 0 ? 0 : count)), fm.ascent() + fm.descent()};
    DPtoLP(&s);
    return CSize(s);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    QFont font = MakeQFont(true);
    QFontMetrics fm(font);
    const FontData* fd = CurFont();
    auto toLogicalY = [&](int v) { SIZE s{0, v}; DPtoLP(&s); return int(s.cy); };
    auto toLogicalX = [&](int v) { SIZE s{v, 0}; DPtoLP(&s); return int(s.cx); };
    *tm = TEXTMETRIC{};
    tm->tmAscent = toLogicalY(fm.ascent());
    tm->tmDescent = toLogicalY(fm.descent());
    tm->tmHeight = toLogicalY(fm.ascent() + fm.descent());
    tm->tmInternalLeading = toLogicalY(std::max(0, fm.ascent() + fm.descent() - font.pixelSize()));
    tm->tmExternalLeading = toLogicalY(std::max(0, fm.leading()));
    tm->tmAveCharWidth = toLogicalX(fm.averageCharWidth());
    tm->tmMaxCharWidth = toLogicalX(fm.maxWidth());
    tm->tmWeight = fd && fd->lf.lfWeight ? fd->lf.lfWeight : FW_NORMAL;
    tm->tmItalic = fd ? fd->lf.lfItalic : 0;
    tm->tmUnderlined = fd ? fd->lf.lfUnderline : 0;
    tm->tmCharSet = fd ? fd->lf.lfCharSet : DEFAULT_CHARSET;
    return TRUE;
}

int CDC::GetTextFace(int count, char* faceName) const
{
    const FontData* fd = CurFont();
    if (!fd || !faceName || count <= 0)
        return 0;
    int n = std::min<int>(count - 1, int(strnlen(fd->lf.lfFaceName, LF_FACESIZE)));
    std::memcpy(faceName, fd->lf.lfFaceName, size_t(n));
    faceName[n] = '\0';
    return n;
}

namespace {

// '&' marks a mnemonic unless DT_NOPREFIX; "&&" is a literal ampersand.
QString StripPrefix(const QString& s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size())
            ++i;
        else if (s[i] == QLatin1Char('&'))
            continue;
        out += s[i];
    }
    return out;
}

QString ExpandTabs(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\t'))
            out += QString(8 - out.size() % 8, QLatin1Char(' '));
        else
            out += c;
    }
    return out;
}

// Greedy wrapping: at the last space that fits, else between characters.
QStringList Wrap(const QString& line, const QFontMetrics& fm, int width)
{
    QStringList out;
    QString rest = line;
    while (!rest.isEmpty() && fm.horizontalAdvance(rest) > width) {
        int fit = 1;
        while (fit < rest.size() && fm.horizontalAdvance(rest.left(fit + 1)) <= width)
            ++fit;
        int space = rest.left(fit + 1).lastIndexOf(QLatin1Char(' '));
        int cut = space > 0 ? space : fit;
        out << rest.left(cut);
        rest = rest.mid(cut);
        if (space > 0)
            rest = rest.mid(1);
    }
    out << rest;
    return out;
}

} // namespace

int CDC::DrawText(const char* text, int count, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    QString s = TextOf(text, count);
    if (!(format & DT_NOPREFIX))
        s = StripPrefix(s);
    if (format & DT_EXPANDTABS)
        s = ExpandTabs(s);
    QFont font = MakeQFont();
    QFontMetrics fm(font);
    QRect box = OutputRect(rect->left, rect->top, rect->right, rect->bottom);

    QStringList lines;
    if (format & DT_SINGLELINE) {
        lines << QString(s).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    } else {
        QString norm = s;
        norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& l : norm.split(QLatin1Char('\n')))
            lines << ((format & DT_WORDBREAK) ? Wrap(l, fm, std::max(1, box.width())) : QStringList{l});
    }
    if (format & DT_END_ELLIPSIS)
        for (QString& l : lines)
            l = fm.elidedText(l, Qt::ElideRight, box.width());

    int lineH = fm.ascent() + fm.descent();
    int totalH = lineH * int(lines.size());
    int maxW = 0;
    for (const QString& l : lines)
        maxW = std::max(maxW, fm.horizontalAdvance(l));

    bool yDown = (m_state.vpExt.cy < 0) == (m_state.winExt.cy < 0);
    int logicalH = int(std::lround(totalH / OutputScaleY()));
    if (format & DT_CALCRECT) {
        int logicalW = int(std::lround(maxW / OutputScaleX()));
        bool xRight = (m_state.vpExt.cx < 0) == (m_state.winExt.cx < 0);
        if (!(format & DT_WORDBREAK) || lines.size() > 1 || maxW > 0)
            rect->right = rect->left + (xRight ? logicalW : -logicalW);
        rect->bottom = rect->top + (yDown ? logicalH : -logicalH);
        return logicalH;
    }

    QPainter* p = Setup(false, false, false);
    if (!p)
        return 0;
    if (!(format & DT_NOCLIP))
        p->setClipRect(box, m_state.clip ? Qt::IntersectClip : Qt::ReplaceClip);
    int y = box.top();
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            y = box.bottom() + 1 - lineH;
        else if (format & DT_VCENTER)
            y = box.top() + (box.height() - lineH) / 2;
    }
    for (const QString& l : lines) {
        int w = fm.horizontalAdvance(l);
        int x = box.left();
        if (format & DT_CENTER)
            x = box.left() + (box.width() - w) / 2;
        else if (format & DT_RIGHT)
            x = box.right() + 1 - w;
        DrawTextLine(p, font, QPoint(x, y), 0, fm.ascent(), l, nullptr, 0);
        y += lineH;
    }
    m_clipApplied = false;
    Touched();
    return logicalH;
}
