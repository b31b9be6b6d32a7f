#pragma once

// The layout shared by the text calls and the banner: characters placed in
// an unrotated frame (logical units, y down), then turned about the
// rectangle's centre. Nothing here draws.

#include "platform/textdraw/TextDrawParams.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <string>
#include <vector>

namespace textdraw {

// How a character stands in a vertical line.
enum class VerticalForm {
    Upright,  // ideographs, kana, full-width forms
    Sideways, // Latin, digits and half-width forms: turned a quarter clockwise, in runs
    Turned,   // long-vowel mark, dashes, brackets: turned a quarter as their vertical form
    Shifted,  // 、。 and small kana: moved to the upper right of their cell
};
// Where the face has a vertical-writing form of a character that is not
// Sideways, that form stands upright in the cell instead.

VerticalForm VerticalFormOf(char16_t c);
bool ForbiddenAtLineStart(char16_t c);
bool ForbiddenAtLineEnd(char16_t c);

// One character decoded from the CP932 text.
struct TextUnit {
    char16_t ch = 0;
    int byteOffset = 0;
    int byteLength = 0;
};
std::vector<TextUnit> DecodeCp932(const char* text);

struct FontSpec {
    QStringList families;
    bool bold = false;
    bool italic = false;
};

// Measures of a face, as fractions of the em.
struct FaceMeasure {
    double emAscent = 0.88; // baseline to the top of the ideographic em box
    double avgWidth = 0.5;  // average character width (the platform's lfWidth unit)
};
FaceMeasure MeasureFace(const FontSpec& font);
double AdvanceOf(const FontSpec& font, char16_t c);
QRectF InkOf(const FontSpec& font, char16_t c); // baseline origin, y down

struct LaidGlyph {
    char16_t ch = 0;
    int byteOffset = 0;
    int byteLength = 0;
    QPointF origin;        // baseline origin, layout frame
    double angle = 0;      // 0 or 90 (clockwise), before the text's rotation
    bool acrossFont = false; // drawn with the font whose em spans the column (vertical writing)
    bool verticalForm = false; // drawn upright as the face's vertical-writing form of ch
    bool drawn = false;    // spaces and control characters are not
    QRectF cell;           // the character's cell, layout frame
};

struct LaidLine {
    int first = 0;
    int count = 0;
    double start = 0;     // along the line: first cell start ...
    double end = 0;       // ... last non-space cell end
    double crossStart = 0; // across: top of the line band (horizontal) or its left edge (vertical)
    double crossEnd = 0;
};

struct Layout {
    bool valid = false;
    bool vertical = false;
    double charWidth = 0;
    double charHeight = 0;
    FontSpec font;
    FaceMeasure face;
    std::string textBytes; // the CP932 text the glyphs point into
    QRectF rect;         // normalised layout rectangle
    double rotation = 0; // degrees clockwise about rect's centre
    std::vector<LaidGlyph> glyphs;
    std::vector<LaidLine> lines;
    QRectF occupied;     // layout frame

    QPointF ToPage(QPointF p) const;
    QPointF FromPage(QPointF p) const;
};

constexpr int kMaxCharSize = 100000;

struct LayoutOptions {
    // Centre the block of lines across the rectangle (banners); text objects
    // start at the top or the right edge.
    bool centreBlock = false;
};

// Invalid (nothing to lay out) for a NULL block or text, or a size <= 0.
Layout LayoutText(const TextDrawParams& params, const LayoutOptions& options = {});

FontSpec FontSpecOf(const char* face, int style);

} // namespace textdraw
