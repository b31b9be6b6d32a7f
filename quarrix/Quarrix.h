#pragma once

// The entry points of the TIFF module that the program calls, with their
// types. Paths are in the system's spelling (UTF-8).

#include <cstdint>

struct QuarrixFileInfo {
    int32_t width = 0;         // pixels
    int32_t height = 0;
    int32_t bitsPerPixel = 0;  // samples per pixel times bits per sample
    int32_t xDpi = 0;          // 0 when the file stores no resolution
    int32_t yDpi = 0;
    int32_t pageCount = 0;
};

// A bitmap handed to the module: 32-bit 0xffRRGGBB pixels, top row first.
struct QuarrixBitmap {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0; // bytes from one row to the next
};

// A page record is six words: 0 the page's packed DIB (a 40-byte
// BITMAPINFOHEADER, then 24-bit rows, bottom row first, each padded to four
// bytes), 1 the DIB's size in bytes, 2 and 3 unused, 4 and 5 the page's
// horizontal and vertical dots per inch. The module owns the DIB until
// QUARRIX_FreePageInfo.
using QuarrixPage = uintptr_t[6];

extern "C" {
// Number of pages of a TIFF file; -1 when it cannot be read.
using QUARRIX_GetFilePageCnt_t = int (*)(const char* path);
// Facts of one page (0-based); 1 on success, 0 when the file or the page
// cannot be read.
using QUARRIX_GetFileInfo_t = int (*)(const char* path, int page, QuarrixFileInfo* info);
// The bitmap as a page record (dpi words 0); 1 on success, 0 otherwise.
using QUARRIX_ConvertHBITMAPtoDIB_t = int (*)(const QuarrixBitmap* bitmap, uintptr_t* page);
// Resamples the page from its dpi words to xDpi x yDpi, stamping the new
// resolution; 1 on success, 0 leaves the page as it was.
using QUARRIX_ChangeResolution_t = int (*)(uintptr_t* page, int xDpi, int yDpi);
// Frees the page's DIB and clears the record.
using QUARRIX_FreePageInfo_t = void (*)(uintptr_t* page);
}
