/*
 * Draws a metafile into a caller's device context, choosing the way by target and print flags.
 * DrawDirect tries DrawCached first and plays the metafile itself only when that returns FALSE, as
 * it does for a handle the application's cache does not hold. On screen, the cache entry keeps a
 * prepared form and the folder text between draws; printing starts from the handle each time.
 * GetFolder hands out the text that a screen draw left in the entry, so it yields an empty string
 * before the first one.
 */
#include "imagedraw/DrawPaths.h"

#include "imagedraw/COstrelApp.h"
#include "imagedraw/DrawTarget.h"
#include "platform/gdi/DeviceCaps.h"

#include <cstring>

namespace ostrel {

namespace {

RECT ToRect(const OSTREL_RECT& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

RECT ScaledForTarget(const OSTREL_RECT& rect, const DrawTarget& target)
{
    const ScreenMetrics& display = GetScreenMetrics();
    return ScaleToDisplay(rect, display.logPixelsX, display.logPixelsY, target.DpiX(), target.DpiY());
}

void ScreenPath(EmfCacheEntry& entry, DrawTarget& target, const OSTREL_RECT& rect, int* drawn)
{
    if (!entry.prepared)
        entry.prepared = PreparedMetafile::Prepare(FindMetafile(entry.handle), target);
    if (!entry.prepared)
        return;
    // The flag is set even when no text is found, so the metafile is searched once per entry. The
    // copy stops at 260 characters, and the zero-filled array keeps its last byte as the
    // terminator.
    if (!entry.folderRead) {
        std::string text = FirstCommentText(entry.prepared->Source());
        std::strncpy(entry.folderText, text.c_str(), kNameBytes - 1);
        entry.folderRead = true;
    }
    entry.prepared->Draw(target, ScaledForTarget(rect, target));
    *drawn = TRUE;
}

// The direct and smooth printing paths: the metafile as it is, in place.
void PrintPath(HENHMETAFILE handle, DrawTarget& target, const OSTREL_RECT& rect, bool smooth, int* drawn)
{
    MetafilePtr metafile = FindMetafile(handle);
    if (!metafile || !target.Usable())
        return;
    target.Play(*metafile, ToRect(rect), smooth);
    *drawn = TRUE;
}

// Lays the picture over the page, leaving the page where the metafile
// paints nothing: drawn once on black and once on white, the white one
// ANDed and the black one ORed onto the target.
void TwoMaskPath(HENHMETAFILE handle, DrawTarget& target, const OSTREL_RECT& rect, int* drawn)
{
    MetafilePtr metafile = FindMetafile(handle);
    if (!metafile || !target.Usable())
        return;
    RECT dest = ToRect(rect);
    // Only the part of the destination that lies on the target is rendered, which bounds the size
    // of both images.
    QRect visible = PixelRect(dest) & target.Bounds();
    if (visible.isEmpty())
        return;
    // Where nothing is painted the two images hold 0 and 255, and (page AND 255) OR 0 leaves the
    // page. Where a solid colour value of 200 is painted both hold 200, and (page AND 200) OR 200
    // gives 200 whatever the page held.
    QImage onBlack = Render(*metafile, dest, visible, QImage::Format_RGB32, qRgb(0, 0, 0), false);
    QImage onWhite = Render(*metafile, dest, visible, QImage::Format_RGB32, qRgb(255, 255, 255), false);
    if (onBlack.isNull() || onWhite.isNull())
        return;
    target.DrawMasks(visible.topLeft(), onWhite, onBlack);
    *drawn = TRUE;
}

} // namespace

RECT ScaleToDisplay(const OSTREL_RECT& r, int displayX, int displayY, int targetX, int targetY)
{
    // A resolution of zero would divide by zero below.
    if (targetX == 0)
        targetX = 1;
    if (targetY == 0)
        targetY = 1;
    auto scale = [](int64_t v, int64_t num, int64_t den) { return LONG(v * num / den); };
    LONG x = scale(r.left, displayX, targetX), y = scale(r.top, displayY, targetY);
    // The width is scaled by itself and added to x, so equal widths stay equal wherever they lie.
    // From 600 to 96 dpi, left 120 and right 225 give x = 19 and w = 16, so the right edge is 35,
    // while scaling 225 directly would give 36. The 64-bit steps keep the subtraction and the
    // product from overflowing.
    LONG w = scale(int64_t(r.right) - r.left, displayX, targetX);
    LONG h = scale(int64_t(r.bottom) - r.top, displayY, targetY);
    return RECT{x, y, x + w, y + h};
}

// The result says whether the cache took charge of the handle, and drawn whether anything was
// painted. A two-colour printer with directPrint gets TRUE with drawn left FALSE.
BOOL DrawCached(HENHMETAFILE handle, const OSTREL_DC* dc, const OSTREL_RECT* rect, BOOL smoothPrint,
                BOOL directPrint, int* drawn)
{
    if (!drawn)
        return FALSE;
    *drawn = FALSE;
    COstrelApp* app = OstrelApp();
    if (!handle || !dc || !rect || !app || app->Capacity() <= 0)
        return FALSE;
    EmfCacheEntry* entry = app->FindByHandle(handle);
    if (!entry)
        return FALSE;
    DrawTarget target(*dc);
    if (!target.Printing()) {
        ScreenPath(*entry, target, *rect, drawn);
    } else if (directPrint) {
        // A two-colour device gets only what the host separates itself.
        if (target.NumColors() != 2)
            PrintPath(handle, target, *rect, false, drawn);
    } else if (smoothPrint) {
        PrintPath(handle, target, *rect, true, drawn);
    } else {
        TwoMaskPath(handle, target, *rect, drawn);
    }
    return TRUE;
}

BOOL DrawDirect(HENHMETAFILE handle, const OSTREL_DC* dc, const OSTREL_RECT* rect, BOOL smoothPrint,
                BOOL directPrint)
{
    COstrelApp* app = OstrelApp();
    if (app && app->Capacity() > 0) {
        int drawn = FALSE;
        // Once the cache knows the handle its outcome is final, even when nothing was drawn.
        if (DrawCached(handle, dc, rect, smoothPrint, directPrint, &drawn))
            return drawn;
    }
    if (!handle || !dc || !rect)
        return FALSE;
    DrawTarget target(*dc);
    auto prepared = PreparedMetafile::Prepare(FindMetafile(handle), target);
    if (!prepared)
        return FALSE;
    target.Play(prepared->Source(), ScaledForTarget(*rect, target), false);
    return TRUE;
}

BOOL GetFolder(HENHMETAFILE handle, char* buffer, int length)
{
    COstrelApp* app = OstrelApp();
    if (!handle || !buffer || length <= 0 || !app)
        return FALSE;
    EmfCacheEntry* entry = app->FindByHandle(handle);
    if (!entry)
        return FALSE;
    std::memset(buffer, 0, size_t(length));
    size_t textLength = std::strlen(entry->folderText);
    // The text is copied whole or not at all: 10 characters need a length of at least 11.
    // Otherwise the buffer stays empty and the result is still TRUE.
    if (textLength > 0 && textLength < size_t(length))
        std::memcpy(buffer, entry->folderText, textLength + 1);
    return TRUE;
}

} // namespace ostrel
