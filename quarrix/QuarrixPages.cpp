// Reading pages into page records, and scaling and greying them.
#include "quarrix/Quarrix.h"

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define QUARRIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The sides are bounded apart from the area, and the area is the tighter limit for large pages: a
// page 30000 pixels wide may have at most 4473 rows.
constexpr int32_t kMaxSide = 30000;
// The program's own limit of a picture's pixels: a page past it is refused
// before anything is allocated for it.
constexpr int64_t kMaxPixels = int64_t(128) << 20;

// Takes 64-bit values so that neither the product nor an unsigned 32-bit TIFF size can wrap into
// the accepted range. Zero and negative sides are refused, so callers may divide by the sides and
// index the first pixel afterwards.
bool PageSizeAcceptable(int64_t w, int64_t h)
{
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// Kept free of <algorithm>: its C++20 parts would pin the module in memory.
int AtLeast(int least, int v)
{
    return v < least ? least : v;
}

// What both decoders fill and MakeDib turns into a page. The rgb bytes are 3 a pixel whatever bits
// says, since bits only reports the depth the file had.
struct Pixels {
    int32_t width = 0, height = 0;
    int32_t bits = 24;   // of the source
    // Zero means that no resolution is known.
    int32_t xDpi = 0, yDpi = 0;
    std::vector<uint8_t> rgb; // top row first, 3 bytes a pixel
};

// Built byte by byte, so the offset need not be aligned and the host's byte order does not matter.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A null path or a file that does not open gives an empty vector, which DecodeBmp refuses by its
// size check.
std::vector<uint8_t> ReadAll(const char* path)
{
    std::vector<uint8_t> bytes;
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return bytes;
    uint8_t buf[65536];
    size_t n;
    // Reading stops once 1 GiB is held, so a longer file is cut off there rather than reported.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < (size_t(1) << 30))
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

// Uncompressed BMP files (1, 4, 8, 24 and 32 bits; 32 bits also with the
// usual bit fields); false for anything else or a damaged file.
bool DecodeBmp(const std::vector<uint8_t>& b, Pixels* out, bool headerOnly)
{
    // 26 bytes are the 14-byte file header and the smallest info header of 12, the last byte of
    // which is read below.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    const uint32_t offBits = U32(&b[10]);
    const uint32_t headerSize = U32(&b[14]);
    int32_t w, h;
    uint16_t bits;
    uint32_t compression = 0, colours = 0;
    int32_t xppm = 0, yppm = 0;
    // The 12-byte header has 16-bit sizes and states neither compression nor resolution, so those
    // keep their zero defaults.
    if (headerSize == 12) {
        w = U16(&b[18]);
        h = int16_t(U16(&b[20]));
        bits = U16(&b[24]);
    } else if (headerSize >= 40 && b.size() >= 14 + 40) {
        // Longer headers begin with the same 40 bytes, so they are read here too; headerSize
        // itself still decides where the palette starts.
        w = int32_t(U32(&b[18]));
        h = int32_t(U32(&b[22]));
        bits = U16(&b[28]);
        compression = U32(&b[30]);
        xppm = int32_t(U32(&b[38]));
        yppm = int32_t(U32(&b[42]));
        colours = U32(&b[46]);
    } else {
        return false;
    }
    const bool topDown = h < 0;
    // A negative height means the top row is stored first. INT32_MIN has no positive counterpart,
    // so it becomes 0 and the size check refuses it.
    if (topDown)
        h = h == INT32_MIN ? 0 : -h;
    if (!PageSizeAcceptable(w, h))
        return false;
    if (!(compression == 0 || (compression == 3 && bits == 32)))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    out->width = w;
    out->height = h;
    out->bits = bits;
    // Works in tenths of a dpi to round to the nearest: 11811 pixels a metre gives 2999 tenths,
    // and (2999 + 5) / 10 is 300, where plain truncation would give 299. The 64-bit product keeps
    // large values from overflowing.
    auto dpi = [](int32_t ppm) { return ppm > 0 ? int32_t((int64_t(ppm) * 254 / 1000 + 5) / 10) : 0; };
    out->xDpi = dpi(xppm);
    out->yDpi = dpi(yppm);
    // QuarrixBmpInfo passes just the start of the file, so the palette and pixel checks below must
    // not run for it.
    if (headerOnly)
        return true;

    const size_t paletteAt = 14 + headerSize;
    const size_t entry = headerSize == 12 ? 3 : 4;
    // A colour count of 0 stands for the full table, so 4 bits give 16 entries.
    const size_t paletteCount = bits <= 8 ? (colours ? colours : (1u << bits)) : 0;
    if (paletteCount > 256 || paletteAt + paletteCount * entry > b.size())
        return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which makes (120 + 31) / 32 =
    // 4 words or 16 bytes.
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    // offBits is compared first because the subtraction after it is unsigned and would wrap.
    if (offBits > b.size() || stride * size_t(h) > b.size() - offBits)
        return false;
    out->rgb.assign(size_t(w) * size_t(h) * 3, 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = &b[offBits + stride * size_t(topDown ? y : h - 1 - y)];
        uint8_t* dst = &out->rgb[size_t(y) * size_t(w) * 3];
        for (int32_t x = 0; x < w; ++x, dst += 3) {
            if (bits >= 24) {
                const uint8_t* p = row + size_t(x) * (bits / 8);
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
                continue;
            }
            // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is in byte 1 and is
            // shifted down by 7 - 2 = 5.
            size_t index;
            if (bits == 8)
                index = row[x];
            else if (bits == 4)
                index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF;
            else
                index = (row[x / 8] >> (7 - x % 8)) & 1;
            // A palette may be shorter than the depth allows: with 10 colours at 4 bits, index 12
            // would read past the table.
            if (index >= paletteCount)
                return false;
            const uint8_t* c = &b[paletteAt + index * entry];
            dst[0] = c[2];
            dst[1] = c[1];
            dst[2] = c[0];
        }
    }
    return true;
}

// Here page counts from 0. After a successful open, success and failure alike run down to the
// single TIFFClose, so new checks should clear ok instead of returning early. The resolution is
// left at 0 for the caller to fill.
bool DecodeTiff(const char* path, int page, Pixels* out)
{
    // These handlers are global to libtiff, so its messages are silenced for the whole process.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path, "r");
    if (!tif)
        return false;
    bool ok = TIFFSetDirectory(tif, tdir_t(page));
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1;
    if (ok) {
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        // libtiff's reader takes a whole strip of every sample a pixel
        // states: 63,489 of them in a 187-byte file took 6 GB. No picture
        // has more than colour, alpha and a few extra samples of 16 bits.
        ok = PageSizeAcceptable(w, h) && samples >= 1 && samples <= 8 && bits >= 1 && bits <= 16;
        // A page libtiff cannot decode (an unknown compression, colours its
        // reader does not take) is refused before its raster is allocated.
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        char why[1024];
        ok = ok && TIFFIsCODECConfigured(compression) && TIFFRGBAImageOK(tif, why);
    }
    std::vector<uint32_t> raster;
    if (ok) {
        // Each raster element is a packed 4-byte RGBA pixel, so a page at the pixel limit takes
        // 512 MiB here.
        raster.resize(size_t(w) * h);
        // Asking for the top-left orientation gives the row order Pixels needs, as libtiff's plain
        // call puts the bottom row first. The final 0 lets it carry on after decoding errors.
        ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
    }
    TIFFClose(tif);
    if (!ok)
        return false;
    out->width = int32_t(w);
    out->height = int32_t(h);
    out->bits = int32_t(bits) * samples;
    out->rgb.resize(raster.size() * 3);
    for (size_t i = 0; i < raster.size(); ++i) {
        out->rgb[i * 3] = uint8_t(TIFFGetR(raster[i]));
        out->rgb[i * 3 + 1] = uint8_t(TIFFGetG(raster[i]));
        out->rgb[i * 3 + 2] = uint8_t(TIFFGetB(raster[i]));
    }
    return true;
}

// MakeDib and PixelsOf both place rows by this stride, so they have to change together.
size_t StrideOf(int32_t width, int32_t bits)
{
    return ((size_t(width) * size_t(bits) + 31) / 32) * 4;
}

// A packed bottom-up DIB of 24 bits, or of 8 grey bits with a grey palette,
// and its size.
void* MakeDib(int32_t w, int32_t h, int32_t bits, const std::vector<uint8_t>& topDown, int32_t xDpi, int32_t yDpi,
              uintptr_t* size)
{
    const size_t palette = bits == 8 ? 256 * 4 : 0;
    const size_t stride = StrideOf(w, bits);
    *size = 40 + palette + stride * size_t(h);
    // The zeroed memory supplies the header fields not set below, the row padding and the
    // palette's fourth bytes. Owners release the block with std::free, so the allocation must stay
    // in the malloc family.
    auto* dib = static_cast<uint8_t*>(std::calloc(1, *size));
    if (!dib)
        return nullptr;
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(dib + at, &v, 4); };
    put32(0, 40);
    put32(4, uint32_t(w));
    put32(8, uint32_t(h));
    dib[12] = 1;
    dib[14] = uint8_t(bits);
    put32(20, uint32_t(stride * size_t(h)));
    // Dots per inch become pixels per metre, rounded down: 96 gives 3779.
    put32(24, uint32_t(int64_t(xDpi) * 10000 / 254));
    put32(28, uint32_t(int64_t(yDpi) * 10000 / 254));
    if (bits == 8) {
        put32(32, 256);
        for (int i = 0; i < 256; ++i)
            dib[40 + i * 4] = dib[41 + i * 4] = dib[42 + i * 4] = uint8_t(i);
    }
    const int32_t bpp = bits / 8;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = dib + 40 + palette + stride * size_t(h - 1 - y);
        const uint8_t* src = &topDown[size_t(y) * size_t(w) * size_t(bpp)];
        for (int32_t x = 0; x < w; ++x) {
            if (bits == 24) {
                row[x * 3] = src[x * 3 + 2];
                row[x * 3 + 1] = src[x * 3 + 1];
                row[x * 3 + 2] = src[x * 3];
            } else {
                row[x] = src[x];
            }
        }
    }
    return dib;
}

// The pixels of a page record, top row first: 3 bytes (24 bits) or 1 (grey).
// The size comes from the DIB's header, which the rows follow.
bool PixelsOf(const QuarrixPageInfo* page, std::vector<uint8_t>* out, int32_t* bits, int32_t* width, int32_t* height)
{
    // hDib must have MakeDib's layout: a 40-byte header, 256 palette entries if grey, then the
    // rows from the bottom up.
    if (!page || !page->hDib)
        return false;
    const auto* dib = static_cast<const uint8_t*>(page->hDib);
    const int32_t w = *width = int32_t(U32(dib + 4)), h = *height = int32_t(U32(dib + 8));
    *bits = U16(dib + 14);
    // The output sizes are already written at this point, so callers may use them only after true.
    // A top-down DIB has a negative height and is refused.
    if (!PageSizeAcceptable(w, h) || (*bits != 24 && *bits != 8))
        return false;
    // The palette is skipped unread: its entry i is the grey level i, so the index already is the
    // level.
    const size_t palette = *bits == 8 ? 256 * 4 : 0;
    const size_t stride = StrideOf(w, *bits);
    const int32_t bpp = *bits / 8;
    out->assign(size_t(w) * size_t(h) * size_t(bpp), 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = dib + 40 + palette + stride * size_t(h - 1 - y);
        uint8_t* dst = &(*out)[size_t(y) * size_t(w) * size_t(bpp)];
        for (int32_t x = 0; x < w; ++x) {
            if (bpp == 3) {
                dst[x * 3] = row[x * 3 + 2];
                dst[x * 3 + 1] = row[x * 3 + 1];
                dst[x * 3 + 2] = row[x * 3];
            } else {
                dst[x] = row[x];
            }
        }
    }
    return true;
}

// The handle behind the FILEtoDIB calls. It holds no open file; each GetPage opens the path again,
// using the type found at Init.
struct Reader {
    std::string path;
    int page = 0; // 0-based
    int32_t type = 0;
};

} // namespace

extern "C" int QUARRIX_GetFileInfo(const char* path, int page, QuarrixFileInfo* info);

int QuarrixBmpInfo(const char* path, int page, QuarrixFileInfo* info)
{
    if (page != 0)
        return 0;
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    // 64 bytes cover the 54 that DecodeBmp reads for a header. Shrinking to the count really read
    // lets its size checks catch a shorter file.
    std::vector<uint8_t> head(64);
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    Pixels p;
    if (!DecodeBmp(head, &p, true))
        return 0;
    info->width = p.width;
    info->height = p.height;
    info->bitsPerPixel = p.bits;
    info->xDpi = p.xDpi;
    info->yDpi = p.yDpi;
    info->pageCount = 1;
    info->fileType = QUARRIX_FILE_BMP;
    return 1;
}

QUARRIX_EXPORT int QUARRIX_FILEtoDIB_Init(const char* path, int page, void** handle)
{
    // Callers count pages from 1, while Reader and QUARRIX_GetFileInfo count from 0.
    if (!path || !handle || page < 1)
        return 0;
    QuarrixFileInfo info;
    if (!QUARRIX_GetFileInfo(path, page - 1, &info))
        return 0;
    *handle = new Reader{path, page - 1, info.fileType};
    return 1;
}

// Decodes the page chosen at Init afresh on each call and does not advance. On success it
// overwrites the record without freeing a DIB already in it; on failure the record is untouched.
QUARRIX_EXPORT int QUARRIX_FILEtoDIB_GetPage(void* handle, QuarrixPageInfo* page)
{
    auto* reader = static_cast<Reader*>(handle);
    if (!reader || !page)
        return 0;
    Pixels p;
    const bool ok = reader->type == QUARRIX_FILE_BMP ? DecodeBmp(ReadAll(reader->path.c_str()), &p, false)
                                                      : DecodeTiff(reader->path.c_str(), reader->page, &p);
    if (!ok)
        return 0;
    // DecodeTiff sets no resolution, so it is asked for here; if that fails the page is still
    // delivered with 0.
    if (reader->type == QUARRIX_FILE_TIFF) {
        QuarrixFileInfo info;
        if (QUARRIX_GetFileInfo(reader->path.c_str(), reader->page, &info)) {
            p.xDpi = info.xDpi;
            p.yDpi = info.yDpi;
        }
    }
    QuarrixPageInfo made;
    made.hDib = MakeDib(p.width, p.height, 24, p.rgb, p.xDpi, p.yDpi, &made.dibSize);
    if (!made.hDib)
        return 0;
    *page = made;
    page->width = p.width;
    page->height = p.height;
    page->xDpi = p.xDpi;
    page->yDpi = p.yDpi;
    return 1;
}

QUARRIX_EXPORT void QUARRIX_FILEtoDIB_Term(void* handle)
{
    delete static_cast<Reader*>(handle);
}

QUARRIX_EXPORT int QUARRIX_ChangeSize(QuarrixPageInfo* page, int width, int height)
{
    std::vector<uint8_t> src;
    int32_t bits = 0, sw = 0, sh = 0;
    if (!PageSizeAcceptable(width, height) || !PixelsOf(page, &src, &bits, &sw, &sh))
        return 0;
    const int32_t bpp = bits / 8;
    std::vector<uint8_t> dst(size_t(width) * size_t(height) * size_t(bpp));
    // Each target pixel averages the source pixels it covers.
    for (int y = 0; y < height; ++y) {
        // Shrinking 10 rows to 4, row 1 covers source rows 2 to 4. Enlarging 2 rows to 5, row 0
        // would cover none, so AtLeast widens it to one. As y0 stays below sh, the range cannot
        // pass the source.
        const int y0 = int(int64_t(y) * sh / height), y1 = AtLeast(y0 + 1, int(int64_t(y + 1) * sh / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = int(int64_t(x) * sw / width), x1 = AtLeast(x0 + 1, int(int64_t(x + 1) * sw / width));
            for (int c = 0; c < bpp; ++c) {
                // A page at the pixel limit averaged into one pixel sums to about 34 thousand
                // million, too much for 32 bits.
                uint64_t sum = 0;
                for (int yy = y0; yy < y1; ++yy)
                    for (int xx = x0; xx < x1; ++xx)
                        sum += src[(size_t(yy) * size_t(sw) + size_t(xx)) * size_t(bpp) + size_t(c)];
                dst[(size_t(y) * size_t(width) + size_t(x)) * size_t(bpp) + size_t(c)] =
                    uint8_t(sum / uint64_t((y1 - y0) * (x1 - x0)));
            }
        }
    }
    uintptr_t size = 0;
    void* dib = MakeDib(width, height, bits, dst, int32_t(page->xDpi), int32_t(page->yDpi), &size);
    if (!dib)
        return 0;
    // The old DIB is released only once the new one exists, so a failure leaves the page usable.
    std::free(page->hDib);
    page->hDib = dib;
    page->dibSize = size;
    page->width = width;
    page->height = height;
    return 1;
}

QUARRIX_EXPORT int QUARRIX_ChangeColor(QuarrixPageInfo* page, int colorKind)
{
    std::vector<uint8_t> src;
    int32_t bits = 0, w = 0, h = 0;
    if (colorKind != QUARRIX_COLOR_GRAY || !PixelsOf(page, &src, &bits, &w, &h))
        return 0;
    // Already grey counts as success, with the DIB left as it is.
    if (bits == 8)
        return 1;
    std::vector<uint8_t> grey(size_t(w) * size_t(h));
    // The weights add up to 1000, so white stays 255 and pure red becomes 76245 / 1000 = 76.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t((src[i * 3] * 299 + src[i * 3 + 1] * 587 + src[i * 3 + 2] * 114) / 1000);
    uintptr_t size = 0;
    void* dib = MakeDib(w, h, 8, grey, int32_t(page->xDpi), int32_t(page->yDpi), &size);
    if (!dib)
        return 0;
    std::free(page->hDib);
    page->hDib = dib;
    page->dibSize = size;
    return 1;
}

QUARRIX_EXPORT void QUARRIX_FreePageInfo(QuarrixPageInfo* page)
{
    if (!page)
        return;
    // Resetting the record afterwards keeps the freed pointer from staying in it.
    std::free(page->hDib);
    *page = QuarrixPageInfo();
}
