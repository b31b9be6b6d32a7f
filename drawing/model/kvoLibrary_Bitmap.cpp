// The bitmap helpers of the library: blits with a transparent colour.
#include "drawing/model/kvoLibrary.h"

#include "platform/gdi/CDC.h"

void kvoLibrary::DrawTransparentBitmap(CDC* dc, HBITMAP bitmap, short x, short y, COLORREF transparent)
{
    if (!dc || !bitmap)
        return;
    const int w = bitmap->image.width();
    const int h = bitmap->image.height();

    CDC src, inverseMaskDC, maskDC, workDC, saveDC;
    src.CreateCompatibleDC(dc);
    inverseMaskDC.CreateCompatibleDC(dc);
    maskDC.CreateCompatibleDC(dc);
    workDC.CreateCompatibleDC(dc);
    saveDC.CreateCompatibleDC(dc);
    HGDIOBJ oldSrc = src.SelectObject(static_cast<HGDIOBJ>(bitmap));

    CBitmap inverseMask, mask, work, save;
    inverseMask.CreateBitmap(w, h, 1, 1, nullptr);
    mask.CreateBitmap(w, h, 1, 1, nullptr);
    work.CreateCompatibleBitmap(dc, w, h);
    save.CreateCompatibleBitmap(dc, w, h);
    CBitmap* oldInverse = inverseMaskDC.SelectObject(&inverseMask);
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    CBitmap* oldWork = workDC.SelectObject(&work);
    CBitmap* oldSave = saveDC.SelectObject(&save);

    src.SetMapMode(dc->GetMapMode());
    saveDC.BitBlt(0, 0, w, h, &src, 0, 0, SRCCOPY);

    // Pixels of the transparent colour become 1 in the mask.
    const COLORREF oldBk = src.SetBkColor(transparent);
    maskDC.BitBlt(0, 0, w, h, &src, 0, 0, SRCCOPY);
    src.SetBkColor(oldBk);
    inverseMaskDC.BitBlt(0, 0, w, h, &maskDC, 0, 0, NOTSRCCOPY);

    // Background with holes where the picture shows, picture with black where
    // the background shows, then both together.
    workDC.BitBlt(0, 0, w, h, dc, x, y, SRCCOPY);
    workDC.BitBlt(0, 0, w, h, &maskDC, 0, 0, SRCAND);
    src.BitBlt(0, 0, w, h, &inverseMaskDC, 0, 0, SRCAND);
    workDC.BitBlt(0, 0, w, h, &src, 0, 0, SRCPAINT);
    dc->BitBlt(x, y, w, h, &workDC, 0, 0, SRCCOPY);

    src.BitBlt(0, 0, w, h, &saveDC, 0, 0, SRCCOPY);

    src.SelectObject(oldSrc);
    inverseMaskDC.SelectObject(oldInverse);
    maskDC.SelectObject(oldMask);
    workDC.SelectObject(oldWork);
    saveDC.SelectObject(oldSave);
}
