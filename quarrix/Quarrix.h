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
    int32_t fileType = 0;      // QUARRIX_FILE_BMP or QUARRIX_FILE_TIFF
};

constexpr int32_t QUARRIX_FILE_BMP = 1;
constexpr int32_t QUARRIX_FILE_TIFF = 7;

// Colour kinds of a page.
constexpr int32_t QUARRIX_COLOR_MONO = 1;
constexpr int32_t QUARRIX_COLOR_16 = 3;
constexpr int32_t QUARRIX_COLOR_256 = 4;
constexpr int32_t QUARRIX_COLOR_FULL = 5;
constexpr int32_t QUARRIX_COLOR_GRAY = 8;

// A bitmap handed to the module: 32-bit 0xffRRGGBB pixels, top row first.
struct QuarrixBitmap {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0; // bytes from one row to the next
};

// The page record the entry points hand each other, six machine words: the
// page's packed DIB (a 40-byte BITMAPINFOHEADER, a palette for 8 bits, then
// the rows bottom first, each padded to four bytes), the DIB's size in
// bytes, its width and height in pixels and its horizontal and vertical
// dots per inch. The colour kind follows from the DIB's bit count (8 bits
// are grey). The module owns the DIB until QUARRIX_FreePageInfo.
struct QuarrixPageInfo {
    void* hDib = nullptr;
    uintptr_t dibSize = 0;
    intptr_t width = 0;
    intptr_t height = 0;
    intptr_t xDpi = 0;
    intptr_t yDpi = 0;
};
static_assert(sizeof(QuarrixPageInfo) == 6 * sizeof(uintptr_t));

extern "C" {
// Number of pages of a TIFF file; -1 when it cannot be read.
using QUARRIX_GetFilePageCnt_t = int (*)(const char* path);
// Facts of one page (0-based); 1 on success, 0 when the file or the page
// cannot be read.
// BMP files are known too (one page).
using QUARRIX_GetFileInfo_t = int (*)(const char* path, int page, QuarrixFileInfo* info);
// The bitmap as a 24-bit page record (dpi words 0); 1 on success, 0 otherwise.
using QUARRIX_ConvertHBITMAPtoDIB_t = int (*)(const QuarrixBitmap* bitmap, QuarrixPageInfo* page);
// Resamples the page from its dpi to xDpi x yDpi, stamping the new
// resolution; 1 on success, 0 leaves the page as it was.
using QUARRIX_ChangeResolution_t = int (*)(QuarrixPageInfo* page, int xDpi, int yDpi);
// Opens page (1-based) of a file for reading; 1 and a handle on success.
using QUARRIX_FILEtoDIB_Init_t = int (*)(const char* path, int page, void** handle);
// The opened page as a 24-bit page record; 1 on success.
using QUARRIX_FILEtoDIB_GetPage_t = int (*)(void* handle, QuarrixPageInfo* page);
using QUARRIX_FILEtoDIB_Term_t = void (*)(void* handle);
// Scales the page's picture to width x height pixels; 1 on success.
using QUARRIX_ChangeSize_t = int (*)(QuarrixPageInfo* page, int width, int height);
// Converts the page to a colour kind (only QUARRIX_COLOR_GRAY); 1 on success.
using QUARRIX_ChangeColor_t = int (*)(QuarrixPageInfo* page, int colorKind);
// Frees the page's DIB and empties the record.
using QUARRIX_FreePageInfo_t = void (*)(QuarrixPageInfo* page);
// Writes page records to a file. params is a block of 24 words: word 0 the
// file type (below), word 4 the number of records in pages. A bitmap or JPEG
// holds the first record; a PDF one picture page per record, each at its
// record's resolution. 1 on success; 0 leaves no file at path.
using QUARRIX_WriteFileFromDIB_t = int (*)(const char* path, const uint16_t* params, const QuarrixPageInfo* pages,
                                           int, int, int, int* error);
}

// File types of QUARRIX_WriteFileFromDIB.
constexpr uint16_t QUARRIX_WRITE_BMP = 1;
constexpr uint16_t QUARRIX_WRITE_JPEG = 7;
constexpr uint16_t QUARRIX_WRITE_PDF = 9;
