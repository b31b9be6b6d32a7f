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
