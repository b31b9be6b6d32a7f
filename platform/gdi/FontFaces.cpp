#include "platform/gdi/FontFaces.h"

#include "platform/gdi/VerticalGlyphs.h"

#include <QFontDatabase>
#include <QHash>
#include <QtGui/private/qfontengine_ft_p.h>
#include <QtGui/private/qrawfont_p.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <sched.h>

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

// How one of our engines was made: engines made alike on any thread draw
// the same glyphs. `settings` names a set-up shared between the threads
// (0: none, the engine shares nothing).
struct Recipe {
    uint64_t settings = 0;
    bool derived = false; // from another of ours, at another size or width
    qreal pixelSize = 0;
    int stretch = 0;
    bool operator==(const Recipe&) const = default;
};

// A glyph as an engine of a recipe draws it: at a sub-pixel position, in
// a format, under the 2 x 2 part of a transform (the part Qt's engine
// draws with; it moves the glyph by the rest).
struct GlyphKey {
    Recipe recipe;
    glyph_t glyph = 0;
    int x = 0, y = 0; // the sub-pixel position, in 1/64 pixels
    int format = 0;
    qreal m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const
    {
        // + 0.0: -0.0 is equal to 0.0 and must hash alike.
        return qHashMulti(0, k.recipe.settings, k.recipe.derived, k.recipe.pixelSize + 0.0, k.recipe.stretch, k.glyph,
                          k.x, k.y, k.format, k.m11 + 0.0, k.m12 + 0.0, k.m21 + 0.0, k.m22 + 0.0);
    }
};

// The glyphs the threads' engines drew, for the other threads' engines made
// alike: each band of a paint draws with faces of its own thread, and would
// rasterise every glyph its text shares with the other bands again.
class SharedGlyphs {
public:
    static SharedGlyphs& Instance()
    {
        static auto* glyphs = new SharedGlyphs();
        return *glyphs;
    }

    // Copies the glyph into `to`, an engine's own, where another drew it.
    bool CopyTo(const GlyphKey& key, QFontEngine::Glyph* to)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_glyphs.find(key);
        if (it == m_glyphs.end())
            return false;
        const Kept& kept = it->second;
        delete[] to->data;
        to->data = new uchar[kept.data.size()];
        std::memcpy(to->data, kept.data.data(), kept.data.size());
        to->linearAdvance = kept.linearAdvance;
        to->width = kept.width;
        to->height = kept.height;
        to->x = kept.x;
        to->y = kept.y;
        to->advance = kept.advance;
        to->format = kept.format;
        return true;
    }

    void Add(const GlyphKey& key, const QFontEngine::Glyph& glyph)
    {
        const size_t bytes = BytesOf(glyph);
        if (!bytes)
            return;
        Kept kept{glyph.linearAdvance, glyph.width, glyph.height, glyph.x, glyph.y, glyph.advance, glyph.format,
                  std::vector<uchar>(glyph.data, glyph.data + bytes)};
        std::lock_guard lock(m_mutex);
        // A bound for prints at high resolution and documents of many faces.
        if (m_bytes + bytes > kMaxBytes)
            ForgetLocked();
        if (m_glyphs.emplace(key, std::move(kept)).second)
            m_bytes += bytes;
    }

    void Forget()
    {
        std::lock_guard lock(m_mutex);
        ForgetLocked();
    }

private:
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    struct Kept {
        short linearAdvance;
        unsigned short width, height;
        short x, y, advance;
        signed char format;
        std::vector<uchar> data;
    };

    // The bytes of a glyph's bitmap, rows as Qt's FreeType engine lays them
    // out for its format; 0 for a glyph without one.
    static size_t BytesOf(const QFontEngine::Glyph& glyph)
    {
        if (!glyph.data || !glyph.width || !glyph.height)
            return 0;
        size_t line = 0;
        switch (glyph.format) {
        case QFontEngine::Format_Mono:
            line = ((size_t(glyph.width) + 31) & ~size_t(31)) >> 3;
            break;
        case QFontEngine::Format_A8:
            line = (size_t(glyph.width) + 3) & ~size_t(3);
            break;
        case QFontEngine::Format_A32:
        case QFontEngine::Format_ARGB:
            line = size_t(glyph.width) * 4;
            break;
        default:
            return 0;
        }
        return line * glyph.height;
    }

    void ForgetLocked()
    {
        m_glyphs.clear();
        m_bytes = 0;
    }

    std::mutex m_mutex;
    std::unordered_map<GlyphKey, Kept, GlyphKeyHash> m_glyphs;
    size_t m_bytes = 0;
};

// Qt's FreeType engine, taking the glyphs it has not drawn yet from the
// engines made alike on other threads, and giving them its own.
class SharingEngine final : public QFontEngineFT {
public:
    SharingEngine(const QFontDef& def, const Recipe& recipe)
        : QFontEngineFT(def), m_recipe(recipe), m_share(recipe.settings && SeveralCores())
    {
    }

    const Recipe& MadeAs() const { return m_recipe; }

    Glyph* glyphData(glyph_t glyph, const QFixedPoint& position, GlyphFormat format, const QTransform& t) override
    {
        QGlyphSet* set = m_share && cacheEnabled ? loadGlyphSet(t) : nullptr;
        Glyph* own = set ? set->getGlyph(glyph, position) : nullptr;
        // Drawn here already, or drawn as a path: as Qt's engine does.
        if (!set || set->outline_drawing || (own && own->data))
            return QFontEngineFT::glyphData(glyph, position, format, t);
        const GlyphKey key{m_recipe, glyph, position.x.value(), position.y.value(), int(format),
                           t.m11(),  t.m12(), t.m21(), t.m22()};
        // Where only the glyph's metrics were loaded, its entry is filled
        // as Qt's engine fills it when it draws the glyph.
        std::unique_ptr<Glyph> made = own ? nullptr : std::make_unique<Glyph>();
        if (SharedGlyphs::Instance().CopyTo(key, own ? own : made.get())) {
            if (made) {
                own = made.get();
                set->setGlyph(glyph, position, made.release());
            }
            return own;
        }
        Glyph* drawn = QFontEngineFT::glyphData(glyph, position, format, t);
        if (drawn)
            SharedGlyphs::Instance().Add(key, *drawn);
        return drawn;
    }

    // As Qt's engine clones itself, into one of ours.
    QFontEngine* cloneWithSize(qreal pixelSize) const override;

private:
    // Whether other threads may draw at once: a process kept to one core
    // draws on one thread, and copying each glyph out would only cost.
    static bool SeveralCores()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        return sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) > 1;
    }

    Recipe m_recipe;
    bool m_share;
};

// An engine of def made from `from` as Qt's engine clones itself at
// another size; one of ours from one of ours. Null where it cannot be.
QFontEngineFT* Derived(const QFontEngineFT* from, const QFontDef& def)
{
    const auto* ours = dynamic_cast<const SharingEngine*>(from);
    QFontEngineFT* made =
        ours ? new SharingEngine(def, Recipe{ours->MadeAs().settings, true, def.pixelSize, int(def.stretch)})
             : new QFontEngineFT(def);
    if (!made->initFromFontEngine(from)) {
        delete made;
        return nullptr;
    }
    return made;
}

QFontEngine* SharingEngine::cloneWithSize(qreal pixelSize) const
{
    QFontDef def(fontDef);
    def.pixelSize = pixelSize;
    return Derived(this, def);
}

// A raw font drawing with engine, which it takes.
QRawFont RawFontOf(QFontEngine* engine, QFont::HintingPreference hinting)
{
    QRawFont made;
    QRawFontPrivate* d = QRawFontPrivate::get(made);
    d->setFontEngine(engine);
    d->hintingPreference = hinting;
    return made;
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
    QFontEngineFT* stretched = Derived(static_cast<QFontEngineFT*>(engine), def);
    return stretched ? RawFontOf(stretched, QRawFontPrivate::get(face)->hintingPreference) : QRawFont();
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
    uint64_t id = 0; // the same on every thread; 0 until shared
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
    auto* engine = new SharingEngine(s.def, Recipe{s.id, false, s.def.pixelSize, int(s.def.stretch)});
    engine->setDefaultHintStyle(s.hintStyle);
    engine->*EngineFields::ForceAutoHint() = s.forceAutoHint;
    engine->*EngineFields::LcdFilterType() = s.lcdFilterType;
    engine->*EngineFields::SubpixelType() = s.subpixelType;
    if (!engine->init(s.faceId, s.antialias, s.format) || engine->invalid()) {
        delete engine;
        return QRawFont();
    }
    engine->isSmoothlyScalable = s.smoothlyScalable;
    return RawFontOf(engine, s.hinting);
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
    auto find = [&key]() -> std::optional<SharedSetUp> {
        std::lock_guard lock(mutex);
        if (auto it = shared.constFind(key); it != shared.constEnd())
            return *it;
        return std::nullopt;
    };
    std::optional<SharedSetUp> known = find();
    // One thread sets fonts up at a time, as the font database lets them
    // anyway: threads that ask for a font at once then make their faces
    // from one set-up, and share their glyphs.
    static std::mutex settingUp;
    std::unique_lock<std::mutex> turn;
    if (!known) {
        turn = std::unique_lock<std::mutex>(settingUp);
        known = find();
        if (known)
            turn.unlock();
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
        static std::atomic<uint64_t> ids{0};
        SharedSetUp setUp{*own, japanese};
        setUp.own.id = ++ids;
        if (setUp.japanese)
            setUp.japanese->id = ++ids;
        {
            std::lock_guard lock(mutex);
            // Fonts added to the program while it runs match other files.
            if (shared.size() >= 1024)
                shared.clear();
            shared.insert(key, setUp);
        }
        // This thread's faces made as the others make theirs, to share
        // their glyphs.
        FontFaces made;
        made.own = FaceFrom(setUp.own);
        made.japanese = setUp.japanese ? FaceFrom(*setUp.japanese) : made.own;
        if (made.own.isValid() && made.japanese.isValid())
            return made;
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

void ForgetSharedGlyphs()
{
    SharedGlyphs::Instance().Forget();
}
