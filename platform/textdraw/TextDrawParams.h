#pragma once

// The text-drawing library: horizontal and vertical Japanese text and title
// banners laid out on the IPA fonts and drawn through a CDC in logical units.
//
// Layout is independent of the device: the same parameters give the same
// rectangle on the screen at any zoom, on the printer and in a PDF.

#include "platform/base/Types.h"

class CDC;
class kvoBannerParam;

// The parameter block of the text calls. The order and meaning of the
// seventeen fields are fixed (text records store the block as it stands);
// the three pointer fields are only meaningful during a call.
struct TextDrawParams {
    CDC* dc = nullptr;
    const char* face = nullptr; // CP932 face name
    int charWidth = 0;          // 0.1 mm, of a full-width character; 0 draws nothing
    int charHeight = 0;         // 0.1 mm; 0 draws nothing
    int style = 1;              // textdraw::kStyle*
    int underline = 5;          // textdraw::kUnderline*
    int charSpacing = 1;        // textdraw::kSpacing*
    int alignment = 1;          // textdraw::kAlign*
    int lineSpacing = 1;        // textdraw::kSpacing*
    int direction = 0;          // 90 vertical writing, anything else horizontal
    int rotation = 0;           // tenths of a degree, clockwise on the page, about the rectangle's centre
    int lineBreak = 0;          // 1 breaks lines at the rectangle's width (its height in vertical writing)
    RECT rect{};                // logical units
    const char* text = nullptr; // CP932
};

namespace textdraw {

constexpr int kStyleNormal = 1;
constexpr int kStyleItalic = 2;
constexpr int kStyleBold = 3;
constexpr int kStyleBoldItalic = 4;

constexpr int kUnderlineSolid = 0;
constexpr int kUnderlineDashed = 1;
constexpr int kUnderlineDotted = 2;
constexpr int kUnderlineLongDash = 3;
constexpr int kUnderlineDashDot = 4;
constexpr int kUnderlineNone = 5;
constexpr int kUnderlineWavy = -1;
constexpr int kUnderlineDouble = -2;

constexpr int kSpacingNormal = 1;
constexpr int kSpacingWide = 2;
constexpr int kSpacingNarrow = 3;

constexpr int kAlignLeft = 1;
constexpr int kAlignCentre = 2;
constexpr int kAlignRight = 3;
constexpr int kAlignJustify = 4;

constexpr int kDirectionHorizontal = 0;
constexpr int kDirectionVertical = 90;

// Flags of qelDrawBanner.
constexpr int kBannerNoOutline = 1; // the record's pen is PS_NULL
constexpr int kBannerNoFill = 2;    // the record's brush is BS_NULL

// Banner shapes. A number outside the list is drawn as a rectangle.
constexpr int kBannerRectangle = 0;
constexpr int kBannerRoundRect = 1;
constexpr int kBannerEllipse = 2;
constexpr int kBannerHexagon = 3;      // pointed at both ends
constexpr int kBannerArrowRight = 4;   // towards the end of the text
constexpr int kBannerArrowLeft = 5;
constexpr int kBannerNotched = 6;      // both ends cut in, as a flag's tails
constexpr int kBannerWave = 7;         // a flag in the wind
constexpr int kBannerBurst = 8;        // explosion
constexpr int kBannerCloud = 9;        // scalloped ellipse
constexpr int kBannerSlanted = 10;     // parallelogram
constexpr int kBannerCutCorners = 11;  // octagon
constexpr int kBannerRibbon = 12;      // band with folded tails behind it
constexpr int kBannerShapeCount = 13;

} // namespace textdraw

// Draws the text into the rectangle in the DC's text colour, over the clip
// the caller has selected. Lines start at the top (horizontal) or at the right
// edge (vertical, columns running leftwards). `flag` is the program's
// two-colour switch; the text colour the caller selects already reflects it,
// so the drawing does not depend on it. 1 when something was drawn.
int qelDrawText(TextDrawParams* params, int flag);

// Replaces the rectangle field by the box the laid-out text occupies, before
// rotation. Horizontal text: left/right span the lines, top is the
// rectangle's top, the height that of all lines. Vertical text comes back
// with its extents exchanged (width = the longest column, height = all
// columns side by side), anchored at the occupied box's top-left corner.
// An empty text occupies one empty line; a zero character size an empty box.
int qelGetDrawRect(TextDrawParams* params);

// The largest character height (width scaled with it) at which the text
// still fits the rectangle; stores it in the size fields and returns it,
// or returns 0 and leaves the block alone when nothing fits.
int qelGetFitSize(TextDrawParams* params);

// The byte offset in the text of the character whose cell holds the logical
// point (x, y), rotation included; -1 when no character is there.
int qelGetCharPos(TextDrawParams* params, int x, int y);

// Draws a title banner of the record's shape into its rectangle: shadow (in
// shadowColour), shape with the record's pen and brush, then the text in the
// record's text colour. flags: textdraw::kBannerNoOutline, kBannerNoFill.
// The DC's state is saved and restored around the call. 1 when drawn.
int qelDrawBanner(kvoBannerParam* banner, COLORREF shadowColour, int flags);
