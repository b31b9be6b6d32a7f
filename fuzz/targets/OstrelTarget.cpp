// A metafile handed to the metafile-drawing library libostrel.so as its
// callers hand it over, drawn on a pixel buffer straight or mirrored, for a
// screen or a printer, directly and through its cache, as the first byte
// chooses.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "imagedraw/ostrel.h"

#include <vector>

namespace fuzz {

int OstrelDrawing(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    static const bool cached = OSTREL_START_CacheByFileName(4);
    (void)cached;
    HENHMETAFILE emf = OSTREL_SetEnhMetaFileBits("fuzz.emf", uint32_t(size), data);
    if (!emf)
        return 0;
    Reached();
    std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
    OSTREL_DC dc{};
    dc.target = OSTREL_TARGET_PIXELS;
    dc.pixels = pixels.data();
    dc.width = dc.height = 64;
    dc.stride = 64 * 4;
    dc.printing = (mode & 1) != 0;
    dc.dpiX = dc.dpiY = 96;
    dc.numColors = mode & 2 ? 2 : -1;
    const OSTREL_RECT straight{4, 4, 60, 60}, mirrored{60, 4, 4, 60}, past{-200, -100, 300, 90};
    const OSTREL_RECT* rect = (mode >> 2) % 3 == 0 ? &straight : (mode >> 2) % 3 == 1 ? &mirrored : &past;
    int drawn = 0;
    if (mode & 32)
        OSTREL_DrawImage_CacheByFileNameEx(emf, &dc, rect, (mode & 64) != 0, 0, &drawn);
    else
        OSTREL_DrawImageEx(emf, &dc, rect, (mode & 64) != 0, 0);
    char folder[64];
    OSTREL_GetFolder(emf, folder, int(sizeof folder));
    OSTREL_DeleteEnhMetaFile(emf);
    OSTREL_RESET_CacheByFileName();
    return 0;
}

} // namespace fuzz
