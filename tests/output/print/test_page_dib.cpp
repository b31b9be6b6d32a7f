// Page images for the TIFF module: a 600-dpi page stamped with its
// resolution and resampled to 96 dpi, written as BMP files that ImageMagick
// reads back.
#include "output/EpsPrinter.h"

#include "platform/system/Module.h"
#include "quarrix/Quarrix.h"

#include "PrintTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace print_test;

namespace {

// Puts a 14-byte BMP file header in front of the record's DIB: "BM", the total size, a zero word
// and the offset of the pixels. The words go out in host byte order, so this needs a little-endian
// machine. A failed open or a short write gives an empty path, which the caller asserts on.
QString WriteBmp(const QString& path, const QuarrixPageInfo& page)
{
    const auto* dib = static_cast<const char*>(page.hDib);
    uint32_t size = uint32_t(page.dibSize);
    QByteArray file("BM");
    auto put32 = [&](uint32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
    put32(14 + size);
    put32(0);
    // Pixels start at byte 54, which holds only for a 40-byte info header with no colour table or
    // masks after it.
    put32(14 + 40);
    file.append(dib, qsizetype(size));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return QString();
    // The QFile closes on return, which flushes it, so another process can read the whole file
    // once the caller has the path.
    return path;
}

// Copies the bytes rather than casting the pointer, so alignment does not matter. Offsets 24 and
// 28 of a BITMAPINFOHEADER are the horizontal and vertical pixels per metre.
uint32_t HeaderWord(const QuarrixPageInfo& page, int offset)
{
    uint32_t v;
    std::memcpy(&v, static_cast<const char*>(page.hDib) + offset, 4);
    return v;
}

} // namespace

TEST(PageDib, APageIsStampedWithItsResolutionAndResampledForThePreview)
{
    // Two inches by one at 600 dpi: red on the left, blue on the right.
    QImage pixels(1200, 600, QImage::Format_RGB32);
    pixels.fill(qRgb(220, 20, 20));
    for (int y = 0; y < 600; ++y)
        for (int x = 600; x < 1200; ++x)
            pixels.setPixel(x, y, qRgb(20, 20, 220));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(pixels));
    QTemporaryDir dir;

    // A target of 0 keeps the source resolution. The header holds whole pixels per metre, cut and
    // not rounded: 96 / 0.0254 is 3779.5 and is stored as 3779, which is 37.79 per centimetre.
    struct Case {
        const char* what;
        int targetX, targetY;
        int width, height;
        double perCm;
        uint32_t ppm;
    } cases[] = {
        {"kept at 600 dpi", 0, 0, 1200, 600, 236.22, 23622},
        {"the same resolution asked for", 600, 600, 1200, 600, 236.22, 23622},
        {"resampled to 96 dpi", 96, 96, 192, 96, 37.79, 3779},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields start with wrong values, so the checks below pass only if the call fills them
        // in. The pointer 1 must be overwritten without being read or freed.
        QuarrixPageInfo page{reinterpret_cast<void*>(1), 2, 3, 4, 5, 6};
        ASSERT_NE(CreatePageDibFromBitmap(&page, bitmap, 600, 600, c.targetX, c.targetY), 0);
        EXPECT_EQ(HeaderWord(page, 24), c.ppm);
        EXPECT_EQ(HeaderWord(page, 28), c.ppm);
        EXPECT_EQ(page.xDpi, c.targetX ? c.targetX : 600);
        EXPECT_EQ(page.yDpi, c.targetY ? c.targetY : 600);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        QString bmp = WriteBmp(dir.filePath(QString("page%1.bmp").arg(c.targetX)), page);
        ASSERT_FALSE(bmp.isEmpty());
        bool ok = false;
        QString out = RunTool("identify", {"-units", "PixelsPerCentimeter", "-format", "%w %h %x %y", bmp}, &ok);
        ASSERT_TRUE(ok) << out.toStdString();
        QStringList f = out.trimmed().split(' ');
        ASSERT_EQ(f.size(), 4) << out.toStdString();
        EXPECT_EQ(f[0].toInt(), c.width);
        EXPECT_EQ(f[1].toInt(), c.height);
        EXPECT_NEAR(f[2].toDouble(), c.perCm, 0.01);
        EXPECT_NEAR(f[3].toDouble(), c.perCm, 0.01);
        QImage back(bmp);
        // Samples the middle of each half, away from the colour edge that resampling may blend: at
        // 192 pixels wide these are x = 48 and 144, with the edge at 96.
        EXPECT_EQ(back.pixel(back.width() / 4, back.height() / 2), qRgb(220, 20, 20));
        EXPECT_EQ(back.pixel(back.width() * 3 / 4, back.height() / 2), qRgb(20, 20, 220));
        auto free = reinterpret_cast<QUARRIX_FreePageInfo_t>(
            GetProcAddress(LoadLibrary("Quarrix20.dll"), "QUARRIX_FreePageInfo"));
        ASSERT_NE(free, nullptr);
        // The record is released by the module's own export, which must also clear hDib.
        free(&page);
        EXPECT_EQ(page.hDib, nullptr);
    }
    QuarrixPageInfo page;
    // Without a bitmap the call returns 0 and leaves hDib null, so there is nothing to free.
    EXPECT_EQ(CreatePageDibFromBitmap(&page, nullptr, 600, 600, 96, 96), 0);
    EXPECT_EQ(page.hDib, nullptr);
}

TEST(PageDib, EveryPixelGoesToItsPlaceInTheBottomUpRowsWithZeroPadding)
{
    auto free = reinterpret_cast<QUARRIX_FreePageInfo_t>(
        GetProcAddress(LoadLibrary("Quarrix20.dll"), "QUARRIX_FreePageInfo"));
    ASSERT_NE(free, nullptr);
    // Widths around the four pixels done at once, and a page large enough
    // for the record's memory of its own with padded rows.
    const QSize sizes[] = {{1, 3}, {3, 2}, {4, 2}, {5, 3}, {7, 1}, {8, 4}, {9, 5}, {1301, 1100}};
    for (QSize size : sizes) {
        SCOPED_TRACE(size.width());
        QImage pixels(size, QImage::Format_RGB32);
        // qRgb keeps the low eight bits of each value. The three channels follow different
        // formulas, so a swapped channel or a shifted pixel shows up in the count.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                pixels.setPixel(x, y, qRgb(x * 7 + y, (x * 13) ^ y, y * 5 + x * 3));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateFromImage(pixels));
        QuarrixPageInfo page;
        ASSERT_NE(CreatePageDibFromBitmap(&page, bitmap, 300, 300, 0, 0), 0);
        const auto* dib = static_cast<const uint8_t*>(page.hDib);
        // Rows are rounded up to four bytes: 5 pixels take 15 bytes and are stored in 16, 7 take
        // 21 in 24, and 4 fill their 12 exactly.
        const int rowBytes = (size.width() * 3 + 3) & ~3;
        ASSERT_EQ(page.dibSize, size_t(40 + rowBytes * size.height()));
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y) {
            // The last image row is stored first, so row y lies height - 1 - y rows after the
            // 40-byte header.
            const uint8_t* row = dib + 40 + size_t(rowBytes) * size_t(size.height() - 1 - y);
            for (int x = 0; x < size.width(); ++x) {
                const QRgb want = pixels.pixel(x, y);
                if (row[x * 3] != qBlue(want) || row[x * 3 + 1] != qGreen(want) || row[x * 3 + 2] != qRed(want))
                    ++wrong;
            }
            for (int b = size.width() * 3; b < rowBytes; ++b)
                wrong += row[b] != 0;
        }
        EXPECT_EQ(wrong, 0);
        free(&page);
    }
}
