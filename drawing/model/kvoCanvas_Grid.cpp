/*
 * Draws the grid over the visible area and the outline of the printable area. DrawGrid finds the
 * page and the visible rectangle in logical units, selects the pen and hands both on by grid
 * style. Lines are placed in logical units, marks in device pixels with the dc's mapping switched
 * off meanwhile. Both count whole steps from the page's corner, so the grid stays fixed to the
 * page as the view scrolls.
 */
#include "drawing/model/kvoCanvas.h"

#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Ten grid steps never span fewer pixels than this, so marks stay 2 pixels
// apart however far out the zoom.
constexpr int kMinTenStepsPixels = 20;

RECT Normalised(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

int ClampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// First whole k with origin + k * step > low.
int64_t FirstStepAbove(double origin, double step, double low)
{
    // Strictly above low: with origin 0 and step 100, low 250 gives k = 3 and low 300 gives 4.
    // Below the origin floor still rounds down, so low -250 gives -2, the line at -200.
    return int64_t(std::floor((low - origin) / step)) + 1;
}

} // namespace

int kvoCanvas::GetGridDevicePitch()
{
    if (!m_pViewport || !m_pViewport->m_pOwner)
        return 0;
    return m_pViewport->LogicalToDeviceX(m_nGridPitch);
}

void kvoCanvas::DrawGrid(CDC* dc)
{
    if (!dc || m_nGridPitch <= 0)
        return;
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return;
    RECT P;
    page->GetBoundRect(&P);
    RECT C;
    // The client area is in pixels and needs converting; the clip box used otherwise is already in
    // logical units.
    if (m_pViewport && m_pViewport->m_clientCx > 0 && m_pViewport->m_clientCy > 0) {
        C = RECT{0, 0, m_pViewport->m_clientCx, m_pViewport->m_clientCy};
        dc->DPtoLP(&C);
    } else {
        dc->GetClipBox(&C);
    }
    // A mapping with a flipped axis gives left > right or top > bottom, and the loops below need
    // them in order.
    C = Normalised(C);

    CPen pen(PS_SOLID, 1, m_gridColor);
    CPen* oldPen = dc->SelectObject(&pen);
    switch (m_nGridStyle) {
    case 0:
        DrawGridLines(dc, P, C);
        break;
    case 1: {
        CBrush brush(m_gridColor);
        CBrush* oldBrush = dc->SelectObject(&brush);
        DrawGridMarks(dc, P, C, TRUE);
        dc->SelectObject(oldBrush);
        break;
    }
    case 2:
        DrawGridMarks(dc, P, C, FALSE);
        break;
    default:
        break;
    }
    dc->SelectObject(oldPen);
}

void kvoCanvas::DrawGridLines(CDC* dc, const RECT& P, const RECT& C)
{
    int64_t step = 2 * int64_t(m_nGridPitch);
    // Lines closer than a device pixel only paint the area over and over; a
    // multiple of the step keeps them a pixel apart, so the work follows the
    // size of the device, never the stored page.
    SIZE span{ClampInt(int64_t(C.right) - C.left), ClampInt(int64_t(C.bottom) - C.top)};
    dc->LPtoDP(&span);
    const int64_t pixels = std::max<int64_t>({std::llabs(int64_t(span.cx)), std::llabs(int64_t(span.cy)), 1});
    const int64_t logical = std::max<int64_t>(int64_t(C.right) - C.left, int64_t(C.bottom) - C.top);
    // With step 100, 1000000 logical units on 1000 pixels would mean 10000 lines; the factor is
    // 10000 / 1000 + 1 = 11, and step 1100 leaves about 909.
    if (logical / step > pixels)
        step *= logical / step / pixels + 1;
    const int64_t e = 2 * std::max(int64_t(P.right) - P.left, int64_t(P.bottom) - P.top);
    for (int64_t k = FirstStepAbove(P.left, double(step), C.left);; ++k) {
        const int64_t x = P.left + k * step;
        if (x >= C.right)
            break;
        if (x <= C.left)
            continue;
        // x lies strictly between two int bounds here and so fits an int; the ends reach e beyond
        // the visible area and may not, hence the clamp.
        dc->MoveTo(int(x), ClampInt(C.top - e));
        dc->LineTo(int(x), ClampInt(C.bottom + e));
    }
    for (int64_t k = FirstStepAbove(P.top, double(step), C.top);; ++k) {
        const int64_t y = P.top + k * step;
        if (y >= C.bottom)
            break;
        if (y <= C.top)
            continue;
        dc->MoveTo(ClampInt(C.left - e), int(y));
        dc->LineTo(ClampInt(C.right + e), int(y));
    }
}

void kvoCanvas::DrawGridMarks(CDC* dc, const RECT& P, const RECT& C, BOOL dots)
{
    // Twenty pitches are ten grid steps, converted together to keep a fraction of a pixel. If they
    // span 37 pixels the step is 3.7, where a single step would have been rounded; if they span 8,
    // the minimum of 20 makes it 2.
    SIZE s{ClampInt(20 * int64_t(m_nGridPitch)), 0};
    dc->LPtoDP(&s);
    const double step = std::max(int(std::abs(s.cx)), kMinTenStepsPixels) * 0.1;
    RECT pd = P, cd = C;
    // Converted while the dc still has its own mapping, which is replaced below.
    dc->LPtoDP(&pd);
    dc->LPtoDP(&cd);
    pd = Normalised(pd);
    cd = Normalised(cd);

    const int mode = dc->GetMapMode();
    const CPoint winOrg = dc->GetWindowOrg(), vpOrg = dc->GetViewportOrg();
    const CSize winExt = dc->GetWindowExt(), vpExt = dc->GetViewportExt();
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);

    for (int64_t k = FirstStepAbove(pd.left, step, cd.left);; ++k) {
        const double vx = pd.left + double(k) * step;
        if (vx >= cd.right)
            break;
        if (vx <= cd.left)
            continue;
        // Each mark is rounded from its exact place, so errors don't add up: at step 3.7 from 0
        // the marks fall on 4, 7 and 11.
        const int x = int(std::floor(vx + 0.5));
        for (int64_t m = FirstStepAbove(pd.top, step, cd.top);; ++m) {
            const double vy = pd.top + double(m) * step;
            if (vy >= cd.bottom)
                break;
            if (vy <= cd.top)
                continue;
            const int y = int(std::floor(vy + 0.5));
            if (dots) {
                // A dot is a block of 2 by 2 pixels with (x, y) at its lower right.
                dc->SetPixelV(x, y, m_gridColor);
                dc->SetPixelV(x - 1, y, m_gridColor);
                dc->SetPixelV(x - 1, y - 1, m_gridColor);
                dc->SetPixelV(x, y - 1, m_gridColor);
            } else {
                dc->MoveTo(x - 4, y);
                // LineTo leaves out its end point, so + 5 draws up to x + 4 and the arms are
                // equal.
                dc->LineTo(x + 5, y);
                dc->MoveTo(x, y - 4);
                dc->LineTo(x, y + 5);
            }
        }
    }

    // The mode comes back first, as extents set under MM_TEXT are ignored; the window extent goes
    // before the viewport's, as an isotropic mode needs.
    dc->SetMapMode(mode);
    dc->SetWindowExt(winExt);
    dc->SetViewportExt(vpExt);
    dc->SetWindowOrg(winOrg);
    dc->SetViewportOrg(vpOrg);
}

void kvoCanvas::DrawPrintableArea(CDC* dc)
{
    if (!dc || !(m_dwFlags & KVO_CANVAS_PRINTABLE_AREA))
        return;
    // Without a current page this is 0 by 0, and the printer is asked all the same.
    const CSize page = GetPageSize();
    const RECT r = GetPrinterAttribute().GetPrintableArea(SIZE{page.cx, page.cy});
    kvoDotLine.DrawRect(dc, &r);
}
