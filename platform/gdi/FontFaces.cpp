#include "platform/gdi/FontFaces.h"

#include "platform/gdi/VerticalGlyphs.h"

#include <QFontDatabase>
#include <QHash>
#include <QtGui/private/qfontengine_ft_p.h>
#include <QtGui/private/qrawfont_p.h>

#include <mutex>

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

FontFaces SetUp(const QFont& font)
{
    FontFaces faces;
    faces.own = QRawFont::fromFont(font);
    faces.japanese = JapaneseRawFont(font, faces.own);
    return faces;
}

} // namespace

FontFaces FacesOf(const QFont& font)
{
    const int pixelSize = font.pixelSize();
    if (pixelSize <= 0)
        return SetUp(font);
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
        it = setUp.insert(key, SetUp(plain));
    }
    FontFaces sized;
    if (stretched) {
        if (FamilyHasWidths(it->own.familyName()) || FamilyHasWidths(it->japanese.familyName()))
            return SetUp(font);
        sized.own = Stretched(it->own, stretch, pixelSize);
        sized.japanese = it->japanese == it->own ? sized.own : Stretched(it->japanese, stretch, pixelSize);
    } else {
        sized.own = AtSize(it->own, pixelSize);
        sized.japanese = it->japanese == it->own ? sized.own : AtSize(it->japanese, pixelSize);
    }
    // A face Qt cannot derive (not FreeType's) is set up anew.
    if (sized.own.isValid() != it->own.isValid() || sized.japanese.isValid() != it->japanese.isValid())
        return SetUp(font);
    return sized;
}
