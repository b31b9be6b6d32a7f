/*
 * Takes a rectangle in logical units or printer pixels through printer pixels to screen pixels,
 * then shifts it to where the output's viewport origin puts the page; the printable area is the
 * same path fed with the device's pixel size.
 */
#include "drawing/model/kvoPreviewClip.h"

#include "platform/gdi/CDC.h"

#include <algorithm>

BOOL MakePreviewClipRgn(CPreviewDC* dc, CRgn* out, const RECT* rect, BOOL logical)
{
    if (!dc || !out || !rect)
        return FALSE;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    if (logical)
        dc->LPtoDP(corners, 2);
    // Where printer pixel (0, 0) lands on screen: the output's viewport
    // origin less the printer's own, which LPtoDP has already counted.
    POINT printerOrg = dc->GetViewportOrg();
    dc->PrinterDPtoScreenDP(&printerOrg);
    const CPoint outputOrg = dc->GetOutputViewportOrg();
    for (POINT& p : corners) {
        dc->PrinterDPtoScreenDP(&p);
        p.x += outputOrg.x - printerOrg.x;
        p.y += outputOrg.y - printerOrg.y;
    }
    // Drops the region of an earlier call, so one CRgn can be reused.
    out->DeleteObject();
    // An upward y axis swaps top and bottom, hence the minimum and maximum.
    return out->CreateRectRgn(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                              std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
}

BOOL MakePreviewPrintableRgn(CPreviewDC* dc, CRgn* out)
{
    if (!dc)
        return FALSE;
    const RECT printable{0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES)};
    return MakePreviewClipRgn(dc, out, &printable, FALSE);
}
