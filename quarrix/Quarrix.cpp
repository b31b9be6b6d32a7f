#include "quarrix/Quarrix.h"

#include <tiffio.h>

#include <cmath>

#define QUARRIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A damaged file is the caller's answer of failure, not text on stderr.
TIFF* openQuietly(const char* path)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return path ? TIFFOpen(path, "r") : nullptr;
}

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
    if (QuarrixBmpInfo(path, page, info))
        return 1;
    TIFF* tif = openQuietly(path);
    if (!tif)
        return 0;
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
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres))
        xres = 0;
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres))
        yres = 0;
    TIFFClose(tif);
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return 0;
    info->width = int32_t(w);
    info->height = int32_t(h);
    info->bitsPerPixel = int32_t(bits) * int32_t(samples);
    info->xDpi = toDpi(xres, unit);
    info->yDpi = toDpi(yres, unit);
    info->pageCount = pages;
    info->fileType = QUARRIX_FILE_TIFF;
    return 1;
}
