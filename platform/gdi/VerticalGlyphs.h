#pragma once

// The glyphs a face has for vertical writing: the alternates it sets in a
// vertical line in place of small kana, the long-vowel mark, brackets and
// punctuation (the OpenType 'vert' substitutions), read with HarfBuzz.

#include <QFont>
#include <QRawFont>

// The face that draws the Japanese of font: its own where it writes
// Japanese, else the one the font falls back to for it.
QRawFont JapaneseRawFont(const QFont& font);
// The same, where own is font's own face (QRawFont::fromFont) already.
QRawFont JapaneseRawFont(const QFont& font, const QRawFont& own);

// The glyph face sets for c in a vertical line where that differs from the
// one it sets across; 0 when the face has no vertical form of c.
quint32 VerticalGlyphOf(const QRawFont& face, char32_t c);
