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

// The page record the entry points hand each other: a packed DIB (header,
// palette, bottom-up rows) owned by the module until QUARRIX_FreePageInfo.
struct QuarrixPageInfo {
    void* hDib = nullptr;
    int32_t colorKind = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t xDpi = 0;
    int32_t yDpi = 0;
};

extern "C" {
// Number of pages of a TIFF file; -1 when it cannot be read.
using QUARRIX_GetFilePageCnt_t = int (*)(const char* path);
// Facts of one page (0-based); 1 on success, 0 when the file or the page
// cannot be read.
// BMP files are known too (one page).
using QUARRIX_GetFileInfo_t = int (*)(const char* path, int page, QuarrixFileInfo* info);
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
}
