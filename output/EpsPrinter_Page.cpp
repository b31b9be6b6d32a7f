// Page images for the TIFF module: a rendered page becomes a DIB page record
// with its resolution, resampled for previews.
#include "output/EpsPrinter.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/system/Module.h"
#include "quarrix/Quarrix.h"

#include <cstring>

namespace {

// Functions looked up by name in the module. A member is null when its lookup fails, so
// CreatePageDibFromBitmap tests all three before using one.
struct PageEntryPoints {
    QUARRIX_ConvertHBITMAPtoDIB_t convert = nullptr;
    QUARRIX_ChangeResolution_t changeResolution = nullptr;
    QUARRIX_FreePageInfo_t free = nullptr;
};

// The module the program loaded at start-up; this reference keeps it for
// the life of the process.
const PageEntryPoints& Entries()
{
    // The lookup runs once, on the first call, and its result is kept even if a function was not
    // found.
    static const PageEntryPoints entries = [] {
        PageEntryPoints e;
        HMODULE module = LoadLibrary("Quarrix20.dll");
        e.convert = reinterpret_cast<QUARRIX_ConvertHBITMAPtoDIB_t>(GetProcAddress(module, "QUARRIX_ConvertHBITMAPtoDIB"));
        e.changeResolution =
            reinterpret_cast<QUARRIX_ChangeResolution_t>(GetProcAddress(module, "QUARRIX_ChangeResolution"));
        e.free = reinterpret_cast<QUARRIX_FreePageInfo_t>(GetProcAddress(module, "QUARRIX_FreePageInfo"));
        return e;
    }();
    return entries;
}

void Stamp(uint8_t* header, int offset, int dpi)
{
    // Converts dots per inch to whole pixels per metre, as an inch is 0.0254 m: 350 dpi gives
    // 3500000 / 254 = 13779, the fraction being cut off.
    uint32_t ppm = uint32_t(dpi * 10000 / 254);
    std::memcpy(header + offset, &ppm, 4);
}

} // namespace

int CreatePageDibFromBitmap(QuarrixPageInfo* page, HBITMAP bitmap, int xDpi, int yDpi, int targetXDpi,
                            int targetYDpi)
{
    if (!page)
        return 0;
    *page = QuarrixPageInfo();
    const PageEntryPoints& e = Entries();
    if (!bitmap || bitmap->image.isNull() || !e.convert || !e.changeResolution || !e.free)
        return 0;
    // This format has one 32-bit word per pixel, as the source record expects. The record only
    // points into this image, which must therefore outlive the convert call.
    QImage pixels = bitmap->image.convertToFormat(QImage::Format_RGB32);
    QuarrixBitmap source;
    source.pixels = reinterpret_cast<const uint32_t*>(pixels.constBits());
    source.width = pixels.width();
    source.height = pixels.height();
    source.stride = int32_t(pixels.bytesPerLine());
    if (!e.convert(&source, page))
        return 0;
    auto* header = static_cast<uint8_t*>(page->hDib);
    // Offsets 24 and 28 are the horizontal and vertical pixels-per-metre fields of a
    // BITMAPINFOHEADER.
    Stamp(header, 24, xDpi);
    Stamp(header, 28, yDpi);
    page->xDpi = xDpi;
    page->yDpi = yDpi;
    if (targetXDpi > 0 && targetYDpi > 0 && (targetXDpi != xDpi || targetYDpi != yDpi) &&
        !e.changeResolution(page, targetXDpi, targetYDpi)) {
        // The page already holds the converted DIB, so it is released here and a caller that gets
        // 0 has nothing to free.
        e.free(page);
        return 0;
    }
    return 1;
}
