#pragma once

// The dialogs keep bold and italic as two switches (bits 2 and 4); the text
// and banner records keep one style code (textdraw::kStyle*).

#include "platform/textdraw/TextDrawParams.h"

namespace textdraw {

constexpr int kBoldBit = 2;
constexpr int kItalicBit = 4;

constexpr int StyleFromBits(int bits)
{
    const bool bold = bits & kBoldBit, italic = bits & kItalicBit;
    return bold && italic ? kStyleBoldItalic : bold ? kStyleBold : italic ? kStyleItalic : kStyleNormal;
}

// A code outside the four sets neither switch.
constexpr int BitsFromStyle(int style)
{
    switch (style) {
    case kStyleItalic: return kItalicBit;
    case kStyleBold: return kBoldBit;
    case kStyleBoldItalic: return kBoldBit | kItalicBit;
    default: return 0;
    }
}

} // namespace textdraw

namespace textdraw {

// The bars switch one of the two on or off in a style code; any code outside
// the four becomes regular.
constexpr int WithBold(int style, bool on)
{
    switch (style) {
    case kStyleNormal: case kStyleBold: return on ? kStyleBold : kStyleNormal;
    case kStyleItalic: case kStyleBoldItalic: return on ? kStyleBoldItalic : kStyleItalic;
    default: return kStyleNormal;
    }
}

constexpr int WithItalic(int style, bool on)
{
    switch (style) {
    case kStyleNormal: case kStyleItalic: return on ? kStyleItalic : kStyleNormal;
    case kStyleBold: case kStyleBoldItalic: return on ? kStyleBoldItalic : kStyleBold;
    default: return kStyleNormal;
    }
}

constexpr bool IsBold(int style) { return style == kStyleBold || style == kStyleBoldItalic; }
constexpr bool IsItalic(int style) { return style == kStyleItalic || style == kStyleBoldItalic; }

static_assert(WithBold(1, true) == 3 && WithBold(2, true) == 4 && WithBold(4, false) == 2 && WithBold(9, true) == 1);
static_assert(WithItalic(1, true) == 2 && WithItalic(3, true) == 4 && WithItalic(4, false) == 3);

} // namespace textdraw
