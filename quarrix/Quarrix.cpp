/*
 * Reads page facts from TIFF files and makes and resamples 24-bit page records. The file queries
 * open the path anew on each call and keep nothing between calls. A page record starts in the
 * bitmap conversion, which leaves its resolution at 0; the caller must set that before the page
 * can be resampled. Both record functions get their memory from NewDib, and the record then owns
 * it.
 */
#include "quarrix/Quarrix.h"
#include "quarrix/QuarrixRows.h"

#include "platform/gdi/PixelMemory.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// from a build that hides its symbols.
#define QUARRIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A damaged file is the caller's answer of failure, not text on stderr.
TIFF* openQuietly(const char* path)
{
    // These handlers belong to libtiff as a whole, so they stay off for the entire process after
    // the first call.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return path ? TIFFOpen(path, "r") : nullptr;
}

// Gives 0, the value for no resolution, for anything unusable. The negated test also catches NaN,
// and the upper limit keeps the rounded value within an int. 118.11 per centimetre gives 300; any
// unit other than centimetres is taken as inches.
int32_t toDpi(float value, uint16_t unit)
{
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    double dpi = unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
    return dpi > 1e6 ? 0 : int32_t(std::lround(dpi));
}

} // namespace

QUARRIX_EXPORT int QUARRIX_GetFilePageCnt(const char* path)
{
    TIFF* tif = openQuietly(path);
    if (!tif)
        return -1;
    int count = 0;
    // TIFFOpen has already read the first directory, so counting starts at one before the next is
    // asked for. The limit ends the walk through an overlong directory chain.
    do {
        ++count;
    } while (count < 100000 && TIFFReadDirectory(tif));
    TIFFClose(tif);
    return count;
}

// The BMP side of QUARRIX_GetFileInfo, in QuarrixPages.cpp.
int QuarrixBmpInfo(const char* path, int page, QuarrixFileInfo* info);

QUARRIX_EXPORT int QUARRIX_GetFileInfo(const char* path, int page, QuarrixFileInfo* info)
{
    if (!info || page < 0)
        return 0;
    // BMP is tried first; whatever it does not accept goes on to libtiff.
    if (QuarrixBmpInfo(path, page, info))
        return 1;
    TIFF* tif = openQuietly(path);
    if (!tif)
        return 0;
    // The count opens the file a second time, so it does not move the directory position of tif.
    const int pages = QUARRIX_GetFilePageCnt(path);
    if (page >= pages || !TIFFSetDirectory(tif, tdir_t(page))) {
        TIFFClose(tif);
        return 0;
    }
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1, unit = RESUNIT_INCH;
    float xres = 0, yres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Read without libtiff's defaults, so that a missing tag shows as 0.
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres))
        xres = 0;
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres))
        yres = 0;
    TIFFClose(tif);
    // The record's sizes are signed 32-bit. On the TIFF path info is written only after this last
    // check.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return 0;
    info->width = int32_t(w);
    info->height = int32_t(h);
    // Both fields are the file's own: their product can pass an int.
    info->bitsPerPixel = int32_t(std::min<int64_t>(int64_t(bits) * samples, INT32_MAX));
    info->xDpi = toDpi(xres, unit);
    info->yDpi = toDpi(yres, unit);
    info->pageCount = pages;
    info->fileType = QUARRIX_FILE_TIFF;
    return 1;
}

// --- page records ---

namespace {

constexpr size_t kInfoHeader = 40;

// Rounds a row of three-byte pixels up to a multiple of four: width 5 needs 15 bytes and takes 16.
size_t RowBytes(uint32_t width)
{
    return (size_t(width) * 3 + 3) & ~size_t(3);
}

// Writes the low byte first, the order a DIB header uses.
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p)
{
    // The casts come before the shifts, as a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A bottom-up 24-bit DIB of width x height, its header filled in; black,
// unless the caller writes every byte of the rows itself (`cleared` false),
// which spares a page-sized record one pass over its memory.
uint8_t* NewDib(uint32_t width, uint32_t height, size_t& size, bool cleared = true)
{
    // No page past the program's own limit of a picture's pixels.
    if (width == 0 || height == 0 || width > 1000000 || height > 1000000 ||
        uint64_t(width) * height > (uint64_t(128) << 20))
        return nullptr;
    size = kInfoHeader + RowBytes(width) * height;
    auto* dib = static_cast<uint8_t*>(pixelmemory::Allocate(size));
    if (!dib)
        return nullptr;
    // The header is cleared in either case, because the fields not set below must be 0, among them
    // the compression, where 0 means plain rows.
    std::memset(dib, 0, cleared ? size : kInfoHeader);
    Put32(dib, kInfoHeader);
    Put32(dib + 4, width);
    Put32(dib + 8, height);
    dib[12] = 1;  // planes
    dib[14] = 24; // bits per pixel
    // The pixel limit above keeps this within 32 bits: 128 Mi pixels take 384 MiB, plus at most
    // three bytes of padding a row.
    Put32(dib + 20, uint32_t(size - kInfoHeader));
    return dib;
}

} // namespace

// Empties the record before anything is checked, so a failure leaves it empty. A DIB it still held
// is not freed here; the caller must have released it.
QUARRIX_EXPORT int QUARRIX_ConvertHBITMAPtoDIB(const QuarrixBitmap* bitmap, QuarrixPageInfo* page)
{
    if (!page)
        return 0;
    *page = QuarrixPageInfo();
    if (!bitmap || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0 ||
        bitmap->stride / 4 < bitmap->width)
        return 0;
    size_t size = 0;
    uint32_t w = uint32_t(bitmap->width), h = uint32_t(bitmap->height);
    uint8_t* dib = NewDib(w, h, size, false);
    if (!dib)
        return 0;
    const size_t rowBytes = RowBytes(w);
    // Each row is written to its own stretch of the DIB, so separate row ranges do not touch the
    // same bytes.
    quarrix::ForRowRanges(h, [&](uint32_t from, uint32_t to) {
        for (uint32_t y = from; y < to; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(bitmap->pixels) +
                                                                size_t(y) * size_t(bitmap->stride));
            // Flips the picture, since the source starts at the top and the DIB at the bottom: of
            // three rows, source row 0 lands in DIB row 2.
            uint8_t* dst = dib + kInfoHeader + rowBytes * (h - 1 - y);
            uint32_t x = 0;
            // Four pixels at a time make three whole words of the row.
            static_assert(std::endian::native == std::endian::little);
            for (; x + 4 <= w; x += 4) {
                const uint32_t a = src[x] & 0xFFFFFF, b = src[x + 1] & 0xFFFFFF, c = src[x + 2] & 0xFFFFFF,
                               d = src[x + 3] & 0xFFFFFF;
                // The mask has removed the alpha byte, leaving room for the next pixel. With a =
                // 0x112233 and b = 0x445566 the first word is 0x66112233, stored as 33 22 11 66:
                // blue, green and red of a, then blue of b.
                const uint32_t words[3] = {a | b << 24, b >> 8 | c << 16, c >> 16 | d << 8};
                std::memcpy(dst + x * 3, words, 12);
            }
            // The one to three pixels left over, such as the last two of a width of 6.
            for (; x < w; ++x) {
                dst[x * 3] = uint8_t(src[x]);
                dst[x * 3 + 1] = uint8_t(src[x] >> 8);
                dst[x * 3 + 2] = uint8_t(src[x] >> 16);
            }
            // NewDib did not clear the rows, so the padding has to be zeroed here.
            std::memset(dst + size_t(w) * 3, 0, rowBytes - size_t(w) * 3);
        }
    });
    page->hDib = dib;
    page->dibSize = size;
    page->width = intptr_t(w);
    page->height = intptr_t(h);
    return 1;
}

QUARRIX_EXPORT int QUARRIX_ChangeResolution(QuarrixPageInfo* page, int xDpi, int yDpi)
{
    if (!page || !page->hDib || xDpi <= 0 || yDpi <= 0 || page->xDpi <= 0 || page->yDpi <= 0)
        return 0;
    const auto* src = static_cast<const uint8_t*>(page->hDib);
    // Only 24-bit pages are resampled here (a greyed page keeps its palette).
    if (src[14] != 24)
        return 0;
    uint32_t sw = Get32(src + 4), sh = Get32(src + 8);
    double fx = double(xDpi) / double(page->xDpi), fy = double(yDpi) / double(page->yDpi);
    // Going from 300 to 150 dpi makes a width of 2480 into 1240.
    auto dw = uint32_t(std::lround(sw * fx)), dh = uint32_t(std::lround(sh * fy));
    size_t size = 0;
    uint8_t* dib = NewDib(std::max(dw, 1u), std::max(dh, 1u), size);
    if (!dib)
        return 0;
    dw = std::max(dw, 1u);
    dh = std::max(dh, 1u);
    // Each new pixel is the mean of the old pixels it covers (rows are
    // bottom-up in both, which the mapping does not mind).
    for (uint32_t y = 0; y < dh; ++y) {
        // With 10 old rows and 4 new ones, row 1 averages old rows 2 to 4. When enlarging, the
        // range could be empty, so it is held to at least one row, which then repeats.
        uint32_t y0 = uint32_t(uint64_t(y) * sh / dh), y1 = std::max(y0 + 1, uint32_t(uint64_t(y + 1) * sh / dh));
        uint8_t* dst = dib + kInfoHeader + RowBytes(dw) * y;
        for (uint32_t x = 0; x < dw; ++x) {
            uint32_t x0 = uint32_t(uint64_t(x) * sw / dw), x1 = std::max(x0 + 1, uint32_t(uint64_t(x + 1) * sw / dw));
            uint64_t sum[3] = {0, 0, 0};
            for (uint32_t yy = y0; yy < y1; ++yy) {
                const uint8_t* row = src + kInfoHeader + RowBytes(sw) * yy;
                for (uint32_t xx = x0; xx < x1; ++xx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += row[xx * 3 + c];
            }
            uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
            // Adding half of n rounds to the nearest value: a sum of 7 over 2 pixels gives 4, not
            // 3.
            for (int c = 0; c < 3; ++c)
                dst[x * 3 + c] = uint8_t((sum[c] + n / 2) / n);
        }
    }
    // The header holds pixels per metre: 300 dpi becomes 11811.
    Put32(dib + 24, uint32_t(int64_t(xDpi) * 10000 / 254));
    Put32(dib + 28, uint32_t(int64_t(yDpi) * 10000 / 254));
    // The old DIB goes only once the new one is complete, as src points into it until then.
    std::free(page->hDib);
    page->hDib = dib;
    page->dibSize = size;
    page->width = intptr_t(dw);
    page->height = intptr_t(dh);
    page->xDpi = xDpi;
    page->yDpi = yDpi;
    return 1;
}

