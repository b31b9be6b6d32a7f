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

extern "C" {
// Number of pages of a TIFF file; -1 when it cannot be read.
using QUARRIX_GetFilePageCnt_t = int (*)(const char* path);
// Facts of one page (0-based); 1 on success, 0 when the file or the page
// cannot be read.
using QUARRIX_GetFileInfo_t = int (*)(const char* path, int page, QuarrixFileInfo* info);
}
