// Rotation of packed DIBs: sizes, pixel placement and the background fill
// of every bit depth.
#include "drawing/model/kvoLibrary.h"

#include "platform/image/CDib.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <vector>

namespace {

// The float nearest to a quarter turn in radians lies slightly above it, so its cosine is not
// exactly zero. The sizes expected of quarter turns below therefore also demand that this tiny
// error adds no row or column.
constexpr float kQuarter = 1.5707964f;

// Passes the DIB as one packed block and reads the packed result back into a CDib. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value: after a failure the
// caller goes on with whatever the DIB then holds.
CDib Rotated(const CDib& in, float angle, COLORREF background)
{
    const std::vector<BYTE> out =
        kvoLibrary::RotateDib(in.GetBI(), size_t(in.GetSize()), angle, background);
    CDib dib;
    EXPECT_FALSE(out.empty());
    EXPECT_TRUE(dib.CreateFromPacked(out.data(), out.size()));
    return dib;
}

TEST(kvoLibraryRotateDib, SizesAndQuarterTurnsAtEveryDepth)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        CDib dib;
        ASSERT_TRUE(dib.Create(100, 50, bits));
        // Distinct bytes, so that a copy shows up byte for byte.
        BYTE* p = dib.GetBits();
        // 7 is odd, so the byte values repeat only after 256 bytes. The loop fills the row padding
        // too, which is why the comparison below has to leave it out.
        for (int i = 0; i < dib.GetStride() * 50; ++i)
            p[i] = BYTE(i * 7 + 3);

        const CDib same = Rotated(dib, 0.0f, 0xFFFFFF);
        EXPECT_EQ(same.GetWidth(), 100) << bits;
        EXPECT_EQ(same.GetHeight(), 50) << bits;
        EXPECT_EQ(same.GetBI()->biSizeImage, DWORD(same.GetStride() * 50)) << bits;
        // Only the pixels' own bits are copied, not the row padding.
        const int whole = 100 * bits / 8, spareBits = 100 * bits % 8;
        for (int row = 0; row < 50; ++row) {
            const BYTE* a = same.GetBits() + row * same.GetStride();
            const BYTE* b = dib.GetBits() + row * dib.GetStride();
            EXPECT_EQ(std::memcmp(a, b, size_t(whole)), 0) << bits << " row " << row;
            // Only one bit a pixel gets here: 100 pixels are 12 whole bytes and 4 spare bits. The
            // mask is then 0xFF00 >> 4, cut to the byte 0xF0, which keeps the four leftmost
            // pixels.
            if (spareBits) {
                const BYTE mask = BYTE(0xFF00 >> spareBits);
                EXPECT_EQ(a[whole] & mask, b[whole] & mask) << bits << " row " << row;
            }
        }
        // The colour table travels with the pixels.
        if (bits <= 8) {
            // Four bytes for each of the 2^bits entries: 8, 64 or 1024 bytes.
            EXPECT_EQ(std::memcmp(same.GetColorTable(), dib.GetColorTable(), size_t(4 << bits)), 0);
        }

        // Only the size is checked here; the next test checks where the pixels go.
        const CDib turned = Rotated(dib, kQuarter, 0xFFFFFF);
        EXPECT_EQ(turned.GetWidth(), 50) << bits;
        EXPECT_EQ(turned.GetHeight(), 100) << bits;
    }
}

TEST(kvoLibraryRotateDib, PositiveAnglesTurnCounterClockwiseOnScreen)
{
    // 20 x 10 picture, white with a red block at the top-left and a blue one at the top-right.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            picture.setPixel(x, y, qRgb(255, 0, 0));
            picture.setPixel(19 - x, y, qRgb(0, 0, 255));
        }
    for (int bits : {8, 24, 32}) {
        CDib dib;
        ASSERT_TRUE(dib.CreateFromImage(picture, bits));
        // The background is black, a colour the picture lacks, so a pixel wrongly left uncovered
        // would show. As a QImage the result is read from the top row down.
        const QImage turned = Rotated(dib, kQuarter, 0).ToImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(turned.size(), QSize(10, 20)) << bits;
        // A quarter turn takes (x, y) to (y, 19 - x): the red block lands on columns 0 to 4, rows
        // 15 to 19, and (2, 17) is its centre, two pixels from its edges.
        EXPECT_EQ(turned.pixel(2, 17), qRgb(255, 0, 0)) << bits; // top-left went to bottom-left
        EXPECT_EQ(turned.pixel(2, 2), qRgb(0, 0, 255)) << bits;  // top-right went to top-left
        EXPECT_EQ(turned.pixel(7, 10), qRgb(255, 255, 255)) << bits;
    }
}

// The four corners of an eighth-turned square are not covered by the source.
TEST(kvoLibraryRotateDib, UncoveredPixelsTakeTheBackground)
{
    const float eighth = 0.7853982f;
    struct Case {
        const char* what;
        int bits;
        DWORD compression;
        DWORD redMask;
        COLORREF background;
        std::vector<BYTE> expected; // bytes of the bottom-left pixel (or its whole first byte)
    };
    // Pixels are stored low byte first: 5-5-5 gives 2 << 10 | 6 << 5 | 10 = 0x08CA, and 5-6-5
    // gives 2 << 11 | 13 << 5 | 10 = 0x11AA. The 1-bit cases have a colour table of zeros, so the
    // bit expected follows from the background being exactly white, not from a matching entry.
    const Case cases[] = {
        {"24 bits: blue, green, red", 24, BI_RGB, 0, RGB(0x12, 0x34, 0x56), {0x56, 0x34, 0x12}},
        {"32 bits", 32, BI_RGB, 0, RGB(0x12, 0x34, 0x56), {0x56, 0x34, 0x12, 0x00}},
        // 5-5-5: red 0x12 >> 3 = 2, green 0x34 >> 3 = 6, blue 0x56 >> 3 = 10.
        {"16 bits 5-5-5", 16, BI_RGB, 0, RGB(0x12, 0x34, 0x56), {0xCA, 0x08}},
        {"16 bits with 5-5-5 masks", 16, BI_BITFIELDS, 0x7C00, RGB(0x12, 0x34, 0x56), {0xCA, 0x08}},
        // 5-6-5: green 0x34 >> 2 = 13.
        {"16 bits 5-6-5", 16, BI_BITFIELDS, 0xF800, RGB(0x12, 0x34, 0x56), {0xAA, 0x11}},
        {"1 bit on white", 1, BI_RGB, 0, 0xFFFFFF, {0xFF}},
        {"1 bit on another colour", 1, BI_RGB, 0, 0xFFFFFE, {0x00}},
    };
    for (const Case& c : cases) {
        // A packed DIB built by hand, so the masks are exactly as given.
        const int w = 16, h = 16;
        const int stride = DibStride(w, c.bits);
        BITMAPINFOHEADER bi;
        bi.biWidth = w;
        bi.biHeight = h;
        bi.biBitCount = WORD(c.bits);
        bi.biCompression = c.compression;
        // Two colour entries or three masks sit between the header and the pixels. The same offset
        // finds the pixels in the result, so the table must be carried over.
        const int table = c.bits == 1 ? 8 : (c.compression == BI_BITFIELDS ? 12 : 0);
        // The source pixels are all zero, so a non-zero byte expected in the corner can only come
        // from the background.
        std::vector<BYTE> packed(40 + size_t(table) + size_t(stride * h), 0x00);
        std::memcpy(packed.data(), &bi, 40);
        if (c.compression == BI_BITFIELDS) {
            const DWORD masks[3] = {c.redMask, c.redMask == 0x7C00 ? 0x03E0u : 0x07E0u, 0x001Fu};
            std::memcpy(packed.data() + 40, masks, 12);
        }
        const std::vector<BYTE> out =
            kvoLibrary::RotateDib(reinterpret_cast<const BITMAPINFOHEADER*>(packed.data()), packed.size(), eighth,
                                  c.background);
        ASSERT_FALSE(out.empty()) << c.what;
        BITMAPINFOHEADER ob;
        std::memcpy(&ob, out.data(), 40);
        // The diagonal of a 16-pixel square is about 22.6.
        EXPECT_GT(ob.biWidth, 20) << c.what;
        const BYTE* bitsStart = out.data() + 40 + table;
        // Rows are stored bottom-up, so the first bytes belong to the bottom-left corner, which
        // the turned square leaves uncovered.
        EXPECT_EQ(std::vector<BYTE>(bitsStart, bitsStart + c.expected.size()), c.expected) << c.what;
        EXPECT_EQ(out.size(), 40 + size_t(table) + size_t(DibStride(ob.biWidth, c.bits) * ob.biHeight));
    }
}

TEST(kvoLibraryRotateDib, PalettedBackgroundIsTheFirstMatchingEntry)
{
    struct Case {
        int bits;
        COLORREF background;
        BYTE expected;
    };
    // Entries are blue, green, red: 1 and 3 are both RGB(0x12, 0x34, 0x56), and the lower index
    // must win. A colour not in the table is expected to give index 0.
    const RGBQUAD palette[] = {{0, 0, 0, 0}, {0x56, 0x34, 0x12, 0}, {0xFF, 0xFF, 0xFF, 0}, {0x56, 0x34, 0x12, 0}};
    const Case cases[] = {
        {8, RGB(0x12, 0x34, 0x56), 1}, {8, 0xFFFFFF, 2}, {8, RGB(1, 2, 3), 0},
        {4, RGB(0x12, 0x34, 0x56), 0x11}, {4, 0xFFFFFF, 0x22},
    };
    for (const Case& c : cases) {
        CDib dib;
        ASSERT_TRUE(dib.Create(16, 16, c.bits, palette, 4));
        // Filled with index 3, the duplicate, so background and source stay distinguishable by
        // index though their colours are equal. At 4 bits a byte holds two pixels, hence 0x33.
        std::memset(dib.GetBits(), c.bits == 8 ? 3 : 0x33, size_t(dib.GetStride() * 16));
        const CDib turned = Rotated(dib, 0.7853982f, c.background);
        EXPECT_EQ(turned.GetBits()[0], c.expected) << c.bits << " " << c.background;
        // The covered middle keeps the source's index 3.
        const int mid = turned.GetHeight() / 2 * turned.GetStride() + turned.GetStride() / 4;
        // The turned square is widest at the middle row, so a quarter of the way along it is still
        // inside.
        EXPECT_EQ(turned.GetBits()[mid], c.bits == 8 ? 3 : 0x33);
    }
}

TEST(kvoLibraryRotateDib, RefusesWhatItCannotRead)
{
    CDib dib;
    ASSERT_TRUE(dib.Create(8, 8, 24));
    std::vector<BYTE> packed(dib.GetPacked(), dib.GetPacked() + dib.GetSize());
    auto header = [&] { return reinterpret_cast<BITMAPINFOHEADER*>(packed.data()); };

    // The unchanged block must be accepted, so that each refusal below is due to the one thing
    // altered. Fields are put back before the next case for the same reason.
    EXPECT_FALSE(kvoLibrary::RotateDib(header(), packed.size(), 1.0f, 0).empty());
    header()->biHeight = -8; // top-down
    EXPECT_TRUE(kvoLibrary::RotateDib(header(), packed.size(), 1.0f, 0).empty());
    header()->biHeight = 8;
    header()->biCompression = 1; // run-length coded
    EXPECT_TRUE(kvoLibrary::RotateDib(header(), packed.size(), 1.0f, 0).empty());
    header()->biCompression = BI_RGB;
    // A header that promises more rows than the bytes hold.
    EXPECT_TRUE(kvoLibrary::RotateDib(header(), packed.size() - 1, 1.0f, 0).empty());
    header()->biBitCount = 7;
    EXPECT_TRUE(kvoLibrary::RotateDib(header(), packed.size(), 1.0f, 0).empty());
    EXPECT_TRUE(kvoLibrary::RotateDib(nullptr, 0, 1.0f, 0).empty());
}

} // namespace
