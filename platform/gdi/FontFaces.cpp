#include "platform/gdi/FontFaces.h"

#include "platform/gdi/VerticalGlyphs.h"

#include <QFontDatabase>
#include <QHash>
#include <QtGui/private/qfontengine_ft_p.h>
#include <QtGui/private/qrawfont_p.h>

#include <mutex>
#include <optional>

namespace {

// Qt makes a face without a bold style of its own bold only below this many
// pixels: the one part of a face's set-up that depends on its size.
constexpr int kSyntheticBoldLimit = 64;

QRawFont AtSize(const QRawFont& face, int pixelSize)
{
    QRawFont sized = face;
    sized.setPixelSize(pixelSize);
    return sized;
}

// Whether a style of the family is of a width of its own: Qt may match a
// stretched font with it rather than stretch the plain one.
bool FamilyHasWidths(const QString& family)
{
    // Asked once in the process: the font database's lock is the one every
    // thread's set-up waits on.
    static std::mutex mutex;
    static QHash<QString, bool> known;
    std::lock_guard lock(mutex);
    if (auto it = known.find(family); it != known.end())
        return *it;
    static const QStringList kWidths{QStringLiteral("condensed"), QStringLiteral("narrow"), QStringLiteral("compressed"),
                                     QStringLiteral("expanded"),  QStringLiteral("extended"), QStringLiteral("wide")};
    bool widths = false;
    for (const QString& style : QFontDatabase::styles(family))
        for (const QString& width : kWidths)
            widths = widths || style.contains(width, Qt::CaseInsensitive);
    return *known.insert(family, widths);
}

// The face stretched and at pixelSize, made as Qt makes a face at another
// size: from the one set up, sharing its FreeType face and its settings
// (hinting, antialiasing, synthetic bold and slant). Qt would set up each
// width anew through the font database. Null where Qt's FreeType engine does
// not draw the face, or the face set up is itself stretched.
QRawFont Stretched(const QRawFont& face, int stretch, int pixelSize)
{
    QFontEngine* engine = face.isValid() ? QRawFontPrivate::get(face)->fontEngine : nullptr;
    if (!engine || engine->type() != QFontEngine::Freetype || engine->fontDef.stretch != 100)
        return QRawFont();
    QFontDef def = engine->fontDef;
    def.stretch = stretch;
    def.pixelSize = pixelSize;
    auto* stretched = new QFontEngineFT(def);
    if (!stretched->initFromFontEngine(static_cast<QFontEngineFT*>(engine))) {
        delete stretched;
        return QRawFont();
    }
    QRawFont made;
    QRawFontPrivate* d = QRawFontPrivate::get(made);
    d->setFontEngine(stretched);
    d->hintingPreference = QRawFontPrivate::get(face)->hintingPreference;
    return made;
}

// Fields of Qt's FreeType engine its font database sets, reached as a class
// derived from the engine may reach them.
struct EngineFields : QFontEngineFT {
    EngineFields() = delete;
    static bool QFontEngineFT::*Antialias() { return &EngineFields::antialias; }
    static bool QFontEngineFT::*ForceAutoHint() { return &EngineFields::forceAutoHint; }
    static int QFontEngineFT::*LcdFilterType() { return &EngineFields::lcdFilterType; }
    static SubpixelAntialiasingType QFontEngineFT::*SubpixelType() { return &EngineFields::subpixelType; }
};

// What Qt's font database decided for a face: its file, and the settings it
// took from fontconfig. The same face is made from them on another thread as
// the database makes it, without asking fontconfig again under the lock all
// threads' set-ups share.
struct FaceSettings {
    QFontDef def;
    QFontEngine::FaceId faceId;
    QFontEngine::GlyphFormat format = QFontEngine::Format_None;
    QFontEngine::HintStyle hintStyle = QFontEngine::HintNone;
    QFontEngine::SubpixelAntialiasingType subpixelType = QFontEngine::Subpixel_None;
    int lcdFilterType = 0;
    bool antialias = true;
    bool forceAutoHint = false;
    bool smoothlyScalable = false;
    QFont::HintingPreference hinting = QFont::PreferDefaultHinting;
};

std::optional<FaceSettings> SettingsOf(const QRawFont& face)
{
    QFontEngine* engine = face.isValid() ? QRawFontPrivate::get(face)->fontEngine : nullptr;
    if (!engine || engine->type() != QFontEngine::Freetype)
        return std::nullopt;
    auto* ft = static_cast<QFontEngineFT*>(engine);
    FaceSettings s;
    s.def = ft->fontDef;
    s.faceId = ft->faceId();
    s.format = ft->glyphFormat; // the database sets both formats alike
    s.hintStyle = ft->defaultHintStyle();
    s.subpixelType = ft->*EngineFields::SubpixelType();
    s.lcdFilterType = ft->*EngineFields::LcdFilterType();
    s.antialias = ft->*EngineFields::Antialias();
    s.forceAutoHint = ft->*EngineFields::ForceAutoHint();
    s.smoothlyScalable = ft->isSmoothlyScalable;
    s.hinting = QRawFontPrivate::get(face)->hintingPreference;
    if (s.faceId.filename.isEmpty() || (!s.antialias && s.format != QFontEngine::Format_Mono))
        return std::nullopt;
    return s;
}

// The face the settings describe, made on this thread.
QRawFont FaceFrom(const FaceSettings& s)
{
    auto* engine = new QFontEngineFT(s.def);
    engine->setDefaultHintStyle(s.hintStyle);
    engine->*EngineFields::ForceAutoHint() = s.forceAutoHint;
    engine->*EngineFields::LcdFilterType() = s.lcdFilterType;
    engine->*EngineFields::SubpixelType() = s.subpixelType;
    if (!engine->init(s.faceId, s.antialias, s.format) || engine->invalid()) {
        delete engine;
        return QRawFont();
    }
    engine->isSmoothlyScalable = s.smoothlyScalable;
    QRawFont made;
    QRawFontPrivate* d = QRawFontPrivate::get(made);
    d->setFontEngine(engine);
    d->hintingPreference = s.hinting;
    return made;
}

struct SharedSetUp {
    FaceSettings own;
    std::optional<FaceSettings> japanese; // none where the font's own face draws its Japanese
};

// The faces of font as Qt's font database sets them up: through the
// database on the first thread that asks, and from what it decided on the
// others.
FontFaces SetUp(const QFont& font, const QFont& key)
{
    static std::mutex mutex;
    static QHash<QFont, SharedSetUp> shared;
    std::optional<SharedSetUp> known;
    {
        std::lock_guard lock(mutex);
        if (auto it = shared.constFind(key); it != shared.constEnd())
            known = *it;
    }
    if (known) {
        FontFaces faces;
        faces.own = FaceFrom(known->own);
        faces.japanese = known->japanese ? FaceFrom(*known->japanese) : faces.own;
        if (faces.own.isValid() && faces.japanese.isValid())
            return faces;
    }
    FontFaces faces;
    faces.own = QRawFont::fromFont(font);
    faces.japanese = JapaneseRawFont(font, faces.own);
    if (known)
        return faces;
    const std::optional<FaceSettings> own = SettingsOf(faces.own);
    const std::optional<FaceSettings> japanese =
        faces.japanese == faces.own ? std::nullopt : SettingsOf(faces.japanese);
    if (own && (japanese || faces.japanese == faces.own)) {
        std::lock_guard lock(mutex);
        // Fonts added to the program while it runs match other files.
        if (shared.size() >= 1024)
            shared.clear();
        shared.insert(key, SharedSetUp{*own, japanese});
    }
    return faces;
}

} // namespace

FontFaces FacesOf(const QFont& font)
{
    const int pixelSize = font.pixelSize();
    if (pixelSize <= 0)
        return SetUp(font, font);
    // A page draws with a few faces in two weights and some widths; the cap
    // only bounds what damaged documents could ask for.
    constexpr qsizetype kMaxSetUp = 1024;
    thread_local QHash<QFont, FontFaces> setUp;
    // What decides the set-up: every field but the size, the side of the
    // synthetic-bold limit apart for a bold font, and the lines drawn with
    // the text.
    QFont key = font;
    key.setPixelSize(font.weight() >= QFont::Bold && pixelSize >= kSyntheticBoldLimit ? kSyntheticBoldLimit : 1);
    key.setUnderline(false);
    key.setStrikeOut(false);
    // A stretched font is made from its plain one, where the family has no
    // width of its own that Qt could pick for it instead.
    const int stretch = font.stretch();
    const bool stretched = stretch != QFont::AnyStretch && stretch != QFont::Unstretched;
    QFont plain = font;
    if (stretched) {
        key.setStretch(QFont::AnyStretch);
        plain.setStretch(QFont::AnyStretch);
    }
    auto it = setUp.constFind(key);
    if (it == setUp.constEnd()) {
        if (setUp.size() >= kMaxSetUp)
            setUp.clear();
        it = setUp.insert(key, SetUp(plain, key));
    }
    FontFaces sized;
    if (stretched) {
        if (FamilyHasWidths(it->own.familyName()) || FamilyHasWidths(it->japanese.familyName()))
            return SetUp(font, font);
        sized.own = Stretched(it->own, stretch, pixelSize);
        sized.japanese = it->japanese == it->own ? sized.own : Stretched(it->japanese, stretch, pixelSize);
    } else {
        sized.own = AtSize(it->own, pixelSize);
        sized.japanese = it->japanese == it->own ? sized.own : AtSize(it->japanese, pixelSize);
    }
    // A face Qt cannot derive (not FreeType's) is set up anew.
    if (sized.own.isValid() != it->own.isValid() || sized.japanese.isValid() != it->japanese.isValid())
        return SetUp(font, font);
    return sized;
}
