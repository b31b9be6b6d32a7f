// The exported functions: each hands its arguments to the cache or to the
// drawing paths; nothing else of the library is visible to a host.
#include "imagedraw/COstrelApp.h"
#include "imagedraw/DrawPaths.h"
#include "imagedraw/ostrel.h"

using ostrel::OstrelApp;

extern "C" {

OSTREL_BOOL OSTREL_DrawImage(HENHMETAFILE emf, const OSTREL_DC* dc, const OSTREL_RECT* rect, OSTREL_BOOL directPrint)
{
    // This form has no smoothing argument and passes FALSE; the Ex form passes on the caller's
    // choice.
    return ostrel::DrawDirect(emf, dc, rect, FALSE, directPrint);
}

OSTREL_BOOL OSTREL_DrawImageEx(HENHMETAFILE emf, const OSTREL_DC* dc, const OSTREL_RECT* rect,
                               OSTREL_BOOL smoothPrint, OSTREL_BOOL directPrint)
{
    return ostrel::DrawDirect(emf, dc, rect, smoothPrint, directPrint);
}

OSTREL_BOOL OSTREL_GetFolder(HENHMETAFILE emf, char* buffer, int length)
{
    return ostrel::GetFolder(emf, buffer, length);
}

OSTREL_BOOL OSTREL_START_CacheByFileName(int capacity)
{
    auto* app = OstrelApp();
    // A negative capacity counts as 0, so -5 turns the cache off just as 0 does. Without an
    // application object the call returns FALSE.
    return app ? app->Start(capacity < 0 ? 0 : capacity) : FALSE;
}

void OSTREL_END_CacheByFileName(void)
{
    if (auto* app = OstrelApp())
        app->End();
}

void OSTREL_RESET_CacheByFileName(void)
{
    if (auto* app = OstrelApp())
        app->Reset();
}

void OSTREL_LockCacheByPath(const char* path)
{
    // Without an application object there is no cache to mark, and the call does nothing.
    if (auto* app = OstrelApp())
        app->LockByPath(path);
}

HENHMETAFILE OSTREL_SetEnhMetaFileBits(const char* fileName, uint32_t size, const uint8_t* bits)
{
    auto* app = OstrelApp();
    // Without an application object the handle comes straight from the metafile table and the file
    // name goes unused.
    return app ? app->SetBits(fileName, size, bits) : ostrel::SetEnhMetaFileBits(size, bits);
}

OSTREL_BOOL OSTREL_DeleteEnhMetaFile(HENHMETAFILE emf)
{
    // Follows the same split as OSTREL_SetEnhMetaFileBits. The table's answer is dropped, so a
    // handle that is no longer live also gives TRUE.
    if (auto* app = OstrelApp())
        app->Delete(emf);
    else
        ostrel::DeleteEnhMetaFile(emf);
    return TRUE;
}

OSTREL_BOOL OSTREL_DrawImage_CacheByFileName(HENHMETAFILE emf, const OSTREL_DC* dc, const OSTREL_RECT* rect,
                                             OSTREL_BOOL directPrint, int* drawn)
{
    // Smoothing is fixed to FALSE here as well; drawn is handed on untouched for DrawCached to
    // deal with.
    return ostrel::DrawCached(emf, dc, rect, FALSE, directPrint, drawn);
}

OSTREL_BOOL OSTREL_DrawImage_CacheByFileNameEx(HENHMETAFILE emf, const OSTREL_DC* dc, const OSTREL_RECT* rect,
                                               OSTREL_BOOL smoothPrint, OSTREL_BOOL directPrint, int* drawn)
{
    return ostrel::DrawCached(emf, dc, rect, smoothPrint, directPrint, drawn);
}

} // extern "C"
