#include "platform/gdi/FontFaces.h"

#include "platform/gdi/VerticalGlyphs.h"

#include <QHash>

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
    // synthetic-bold limit apart, and the lines drawn with the text.
    QFont key = font;
    key.setPixelSize(pixelSize < kSyntheticBoldLimit ? 1 : kSyntheticBoldLimit);
    key.setUnderline(false);
    key.setStrikeOut(false);
    auto it = setUp.constFind(key);
    if (it == setUp.constEnd()) {
        if (setUp.size() >= kMaxSetUp)
            setUp.clear();
        const FontFaces faces = SetUp(font);
        setUp.insert(key, faces);
        return faces;
    }
    FontFaces sized;
    sized.own = AtSize(it->own, pixelSize);
    sized.japanese = it->japanese == it->own ? sized.own : AtSize(it->japanese, pixelSize);
    // A face Qt cannot derive at another size (not FreeType's) is set up anew.
    if (sized.own.isValid() != it->own.isValid() || sized.japanese.isValid() != it->japanese.isValid())
        return SetUp(font);
    return sized;
}
