// Pictures stretched onto a raster DC: each pixel as the picture scaled by
// Qt and combined with the background by the raster operation, whatever
// the operation, clip, direction, picture format or source part.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QImage Photo()
{
    QImage image(20, 15, QImage::Format_RGB32);
    PaintNoise(image);
    return image;
}

QImage Transparent()
{
    QImage image(12, 10, QImage::Format_ARGB32);
    PaintNoise(image);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((x + y) % 3 == 0)
                image.setPixel(x, y, qRgba(200, 40, 40, (x * 40) % 256));
    return image;
}

QImage Palette()
{
    QImage image(9, 7, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(250, 250, 0)});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x * 3 + y) % 4));
    return image;
}

constexpr QRgb kBrush = 0xFF00FF00u; // the pattern of MERGECOPY

uint32_t Combine(DWORD rop, uint32_t s, uint32_t d)
{
    switch (rop) {
    case SRCCOPY: return s;
    case SRCAND: return s & d;
    case SRCPAINT: return s | d;
    case SRCINVERT: return s ^ d;
    case NOTSRCCOPY: return ~s;
    case SRCERASE: return s & ~d;
    case NOTSRCERASE: return ~(s | d);
    case MERGEPAINT: return ~s | d;
    case MERGECOPY: return kBrush & s;
    default: ADD_FAILURE() << "no reference for " << std::hex << rop; return 0;
    }
}

struct Case {
    const char* what;
    QImage (*picture)();
    QRect source; // null: the whole picture
    int x, y, w, h;
    DWORD rop;
    bool smooth;
    bool clipped; // a hole in the clip and its right edge cut off
};

bool InClip(const Case& c, int x, int y)
{
    return !c.clipped || (x < 50 && !(x >= 20 && x < 30 && y >= 15 && y < 25));
}

// The picture as Qt scales it, combined pixel by pixel.
QImage Expected(const QImage& background, const Case& c)
{
    const QImage picture = c.picture();
    const QRect s = c.source.isNull() ? picture.rect() : c.source;
    const QSize size(std::abs(c.w), std::abs(c.h));
    QImage piece = picture.copy(s).convertToFormat(QImage::Format_RGB32);
    if (piece.size() != size)
        piece = piece.scaled(size, Qt::IgnoreAspectRatio, c.smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    piece = piece.mirrored(c.w < 0, c.h < 0);
    const QPoint origin(std::min(c.x, c.x + c.w), std::min(c.y, c.y + c.h));
    QImage out = background.copy();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int tx = origin.x() + x, ty = origin.y() + y;
            if (!out.rect().contains(tx, ty) || !InClip(c, tx, ty))
                continue;
            out.setPixel(tx, ty, Combine(c.rop, piece.pixel(x, y), out.pixel(tx, ty)) | 0xFF000000u);
        }
    }
    return out;
}

TEST(StretchImage, EachPixelIsTheScaledPictureCombinedByTheOperation)
{
    const Case cases[] = {
        {"copy, smooth", Photo, {}, 5, 4, 41, 33, SRCCOPY, true, false},
        {"copy, nearest", Photo, {}, 5, 4, 41, 33, SRCCOPY, false, false},
        {"copy at its own size", Photo, {}, 7, 9, 20, 15, SRCCOPY, true, false},
        {"copy through a clip", Photo, {}, 2, 3, 58, 40, SRCCOPY, true, true},
        {"copy, part of the source", Photo, QRect(3, 2, 11, 9), 1, 1, 37, 29, SRCCOPY, true, false},
        {"copy over the edge", Photo, {}, 40, 30, 50, 40, SRCCOPY, true, false},
        {"mirrored left to right", Photo, {}, 45, 4, -39, 30, SRCCOPY, true, false},
        {"mirrored top to bottom", Photo, {}, 4, 44, 39, -30, SRCCOPY, true, false},
        {"mirrored both ways, clipped", Photo, {}, 55, 44, -50, -41, SRCCOPY, false, true},
        {"and", Photo, {}, 3, 3, 44, 31, SRCAND, true, true},
        {"or", Photo, {}, 3, 3, 44, 31, SRCPAINT, true, false},
        {"xor", Photo, {}, 3, 3, 44, 31, SRCINVERT, true, true},
        {"inverted source", Photo, {}, 3, 3, 44, 31, NOTSRCCOPY, true, false},
        {"source and not destination", Photo, {}, 3, 3, 44, 31, SRCERASE, true, false},
        {"neither", Photo, {}, 3, 3, 44, 31, NOTSRCERASE, false, false},
        {"inverted source or destination", Photo, {}, 3, 3, 44, 31, MERGEPAINT, true, true},
        {"brush and source", Photo, {}, 3, 3, 44, 31, MERGECOPY, true, false},
        {"transparent picture", Transparent, {}, 6, 2, 35, 43, SRCCOPY, true, false},
        {"transparent picture, and", Transparent, {}, 6, 2, 35, 43, SRCAND, false, true},
        {"palette picture", Palette, {}, 1, 2, 52, 40, SRCCOPY, true, false},
        {"palette picture, part, xor, mirrored", Palette, QRect(2, 1, 5, 5), 50, 3, -31, 40, SRCINVERT, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage background(64, 48, QImage::Format_RGB32);
        PaintNoise(background);
        const QImage expected = Expected(background, c);
        // Twice: the second drawing may take the scaled copy kept from the first.
        for (int pass = 0; pass < 2; ++pass) {
            ImageDC target(64, 48);
            target.image = background.copy();
            target.dc.CreateForImage(&target.image);
            CBrush brush(RGB(0, 255, 0));
            target.dc.SelectObject(&brush);
            target.dc.SetStretchBltMode(c.smooth ? HALFTONE : COLORONCOLOR);
            if (c.clipped) {
                target.dc.IntersectClipRect(0, 0, 50, 48);
                target.dc.ExcludeClipRect(20, 15, 30, 25);
            }
            const QImage picture = c.picture();
            const QRect source = c.source.isNull() ? picture.rect() : c.source;
            ASSERT_TRUE(target.dc.StretchImage(c.x, c.y, c.w, c.h, picture, source, c.rop));
            target.dc.Flush();
            EXPECT_EQ(CountDifferent(target.image, expected, 0), 0) << "pass " << pass;
            target.dc.SelectStockObject(WHITE_BRUSH);
        }
    }
}

// A picture drawn on the same pixels as before but changed since, or gone,
// must not come back from what an earlier drawing left behind.
TEST(StretchImage, APictureChangedInPlaceOrFreedIsScaledAnew)
{
    ImageDC target(40, 30);
    target.dc.SetStretchBltMode(HALFTONE);
    {
        std::vector<QRgb> pixels(8 * 6, 0xFFC00000u);
        const QImage picture(reinterpret_cast<const uchar*>(pixels.data()), 8, 6, 8 * 4, QImage::Format_RGB32);
        ASSERT_TRUE(target.dc.StretchImage(0, 0, 40, 30, picture, picture.rect(), SRCCOPY));
        EXPECT_EQ(target.At(20, 15), 0xC00000u);
        std::fill(pixels.begin(), pixels.end(), 0xFF0000C0u);
        ASSERT_TRUE(target.dc.StretchImage(0, 0, 40, 30, picture, picture.rect(), SRCCOPY));
        EXPECT_EQ(target.At(20, 15), 0x0000C0u);
    }
    // The buffer above is freed: another picture of its size is read anew.
    QImage other(8, 6, QImage::Format_RGB32);
    other.fill(qRgb(0, 128, 0));
    ASSERT_TRUE(target.dc.StretchImage(0, 0, 40, 30, other, other.rect(), SRCCOPY));
    EXPECT_EQ(target.At(20, 15), 0x008000u);
}

// More pictures than the kept copies hold: the oldest make room, and every
// picture, kept or made room for, draws its own pixels.
TEST(StretchImage, PicturesBeyondTheKeptCopiesDrawTheirOwnPixels)
{
    ImageDC target(256, 256);
    target.dc.SetStretchBltMode(COLORONCOLOR);
    auto colour = [](int i) { return qRgb(i % 256, (i * 7) % 256, (i * 13) % 256); };
    auto draw = [&](int i) {
        QImage picture(128, 128, QImage::Format_RGB32);
        picture.fill(colour(i));
        return target.dc.StretchImage(0, 0, 256, 256, picture, picture.rect(), SRCCOPY);
    };
    // About 320 KB a picture and its copy: a hundred fill the keep twice over.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(draw(i));
            ASSERT_EQ(target.At(100, 100), colour(i) & 0xFFFFFFu) << "picture " << i << ", round " << round;
        }
    }
    for (int i : {99, 98, 0, 1, 99}) {
        ASSERT_TRUE(draw(i));
        EXPECT_EQ(target.At(10, 200), colour(i) & 0xFFFFFFu) << "picture " << i;
    }
}

// A band of a page drawn in bands keeps only its rows: a picture scaled up
// is scaled there alone, each kept pixel as Qt scales the whole picture, and
// nothing outside the band is written.
TEST(StretchImage, OnlyTheKeptRowsAreDrawnWithThePixelsOfTheWholePicture)
{
    // A photograph too large for its scaled copies to be kept; a part of it
    // is small enough.
    QImage big(640, 480, QImage::Format_RGB32);
    PaintNoise(big);
    const struct {
        const char* what;
        QRect source;
        int x, y, w, h;
        int keptTop, keptBottom; // rows
        bool clipped;
    } cases[] = {
        {"scaled up, a band across the middle", {}, 10, 20, 1301, 977, 300, 541, false},
        {"the band over its first rows", {}, 10, 20, 1301, 977, 0, 101, false},
        {"the band over its last rows and past them", {}, 10, 20, 1301, 977, 930, 1000, false},
        {"twice the size", {}, 0, 0, 1280, 960, 257, 258, false},
        {"a side at its own size", {}, 5, 3, 640, 990, 400, 700, false},
        {"mirrored top to bottom", {}, 10, 990, 1301, -977, 300, 541, false},
        {"mirrored left to right", {}, 1311, 20, -1301, 977, 300, 541, false},
        {"a part of the source", QRect(600, 0, 40, 480), 0, 0, 1300, 990, 100, 333, false},
        {"cut by the clip too", {}, 10, 20, 1301, 977, 300, 541, true},
        {"a side shrinking", {}, 10, 20, 500, 977, 300, 541, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImageDC target(1320, 1000);
        PaintNoise(target.image);
        const QImage background = target.image.copy();
        target.dc.CreateForImage(&target.image);
        target.dc.SetStretchBltMode(HALFTONE);
        target.dc.SetKeptArea(QRect(0, c.keptTop, 1320, c.keptBottom - c.keptTop));
        if (c.clipped)
            target.dc.IntersectClipRect(0, 0, 1320, 400);
        const QRect source = c.source.isNull() ? big.rect() : c.source;
        ASSERT_TRUE(target.dc.StretchImage(c.x, c.y, c.w, c.h, big, source, SRCCOPY));
        target.dc.Flush();
        const QImage whole = big.copy(source)
                                 .scaled(std::abs(c.w), std::abs(c.h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .mirrored(c.w < 0, c.h < 0);
        const QPoint origin(std::min(c.x, c.x + c.w), std::min(c.y, c.y + c.h));
        int wrong = 0;
        for (int y = 0; y < target.image.height(); ++y) {
            const bool kept = y >= c.keptTop && y < c.keptBottom && !(c.clipped && y >= 400);
            for (int x = 0; x < target.image.width(); ++x) {
                const QPoint at = QPoint(x, y) - origin;
                const QRgb expected =
                    kept && whole.rect().contains(at) ? whole.pixel(at) : background.pixel(x, y);
                wrong += (target.image.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
