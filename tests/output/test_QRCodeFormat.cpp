// Format and version information as written into the symbol, against the
// published values of the symbol standard.

#include "QRTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Format information after masking, per level (L, M, Q, H) and mask 0..7.
const unsigned kFormatInfo[4][8] = {
    {0x77C4, 0x72F3, 0x7DAA, 0x789D, 0x662F, 0x6318, 0x6C41, 0x6976},
    {0x5412, 0x5125, 0x5E7C, 0x5B4B, 0x45F9, 0x40CE, 0x4F97, 0x4AA0},
    {0x355F, 0x3068, 0x3F31, 0x3A06, 0x24B4, 0x2183, 0x2EDA, 0x2BED},
    {0x1689, 0x13BE, 0x1CE7, 0x19D0, 0x0762, 0x0255, 0x0D0C, 0x083B},
};

// Version information of versions 7..40.
const unsigned kVersionInfo[34] = {
    0x07C94, 0x085BC, 0x09A99, 0x0A4D3, 0x0BBF6, 0x0C762, 0x0D847, 0x0E60D, 0x0F928, 0x10B78,
    0x1145D, 0x12A17, 0x13532, 0x149A6, 0x15683, 0x168C9, 0x177EC, 0x18EC4, 0x191E1, 0x1AFAB,
    0x1B08E, 0x1CC1A, 0x1D33F, 0x1ED75, 0x1F250, 0x209D5, 0x216F0, 0x228BA, 0x2379F, 0x24B0B,
    0x2542E, 0x26A64, 0x27541, 0x28C69,
};

// Bit i of the format information: the copy around the top-left finder, and
// the copy split between the other two.
unsigned ReadFormat(const CQRCodeEncoder& enc, bool secondCopy)
{
    const int size = enc.m_nSymbolSize;
    unsigned bits = 0;
    for (int i = 0; i < 15; ++i) {
        int x, y;
        if (!secondCopy) {
            if (i <= 5) { x = 8; y = i; }
            else if (i == 6) { x = 8; y = 7; }
            else if (i == 7) { x = 8; y = 8; }
            else if (i == 8) { x = 7; y = 8; }
            else { x = 14 - i; y = 8; }
        } else if (i < 8) {
            x = size - 1 - i; y = 8;
        } else {
            x = 8; y = size - 15 + i;
        }
        bits |= unsigned(enc.m_modules[x][y]) << i;
    }
    return bits;
}

TEST(QRCodeEncoder, FormatInformationOfEveryLevelAndMask)
{
    auto enc = std::make_unique<CQRCodeEncoder>();
    for (int level = 0; level < 4; ++level) {
        for (int mask = 0; mask < 8; ++mask) {
            ASSERT_TRUE(enc->EncodeData(level, 2, FALSE, mask, "FORMAT", 0));
            EXPECT_EQ(ReadFormat(*enc, false), kFormatInfo[level][mask]) << level << "/" << mask;
            EXPECT_EQ(ReadFormat(*enc, true), kFormatInfo[level][mask]) << level << "/" << mask;
            EXPECT_EQ(enc->m_nMask, mask);
        }
    }
}

TEST(QRCodeEncoder, VersionInformationFromVersionSeven)
{
    auto enc = std::make_unique<CQRCodeEncoder>();
    for (int version = 7; version <= 40; ++version) {
        ASSERT_TRUE(enc->EncodeData(0, version, FALSE, -1, "V", 0));
        const int size = enc->m_nSymbolSize;
        unsigned upperRight = 0;
        unsigned lowerLeft = 0;
        for (int i = 0; i < 18; ++i) {
            upperRight |= unsigned(enc->m_modules[size - 11 + i % 3][i / 3]) << i;
            lowerLeft |= unsigned(enc->m_modules[i / 3][size - 11 + i % 3]) << i;
        }
        EXPECT_EQ(upperRight, kVersionInfo[version - 7]) << version;
        EXPECT_EQ(lowerLeft, kVersionInfo[version - 7]) << version;
    }
}

} // namespace
