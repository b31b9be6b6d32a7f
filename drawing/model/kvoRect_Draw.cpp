/*
 * Draws the turned frame, tells whether a point hits it and reports the area it covers. OnDraw and
 * OnDrawContent share DrawBody, which skips a frame outside the visible area of the DC; only
 * OnDraw adds the handles. Drawing uses the stored m_frameOutline, so that must be up to date,
 * while HitTestOutline and GetUpdateRect turn the corners afresh.
 */
#include "drawing/model/kvoRect.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

#include <utility>
#include <algorithm>
#include <cstdint>

BOOL kvoRect::IsBodyVisible(CDC* dc) const
{
    if (!dc || !IsShown() || m_frameOutline.GetCount() == 0)
        return FALSE;
    RECT b;
    m_frameOutline.GetBoundRect(&b);
    // The full line width is added on each side, so a frame from 0 to 100 with a line of 10 is
    // tested as -10 to 110. Saturating keeps coordinates near the integer limits from wrapping.
    const int w = m_lineDraw.GetWidth();
    b.left = SaturateToInt(int64_t(b.left) - w);
    b.top = SaturateToInt(int64_t(b.top) - w);
    b.right = SaturateToInt(int64_t(b.right) + w);
    b.bottom = SaturateToInt(int64_t(b.bottom) + w);
    return dc->RectVisible(&b);
}

void kvoRect::DrawBody(CDC* dc)
{
    if (!IsBodyVisible(dc))
        return;
    // The fill comes first so that it does not cover the inner half of the line.
    if (m_pFillDraw && (m_dwFlags & KVO_DRAW_FILL))
        DrawFill(dc, m_pFillDraw);
    DrawLine(dc, &m_lineDraw);
}

void kvoRect::OnDraw(CDC* dc)
{
    if (!dc || !IsShown())
        return;
    DrawBody(dc);
    // Handles are drawn even when DrawBody skipped the body, and never on a printer.
    if ((m_dwFlags & KVO_SELECTED) && !dc->IsPrinting())
        DrawHandle(dc);
}

void kvoRect::OnDrawContent(CDC* dc)
{
    DrawBody(dc);
}

void kvoRect::DrawFrame(CDC* dc, kvoLineDraw* line)
{
    if (line)
        line->DrawPolyline(dc, &m_frameOutline, FALSE);
}

BOOL kvoRect::HitTestInside(int x, int y)
{
    // Without a fill the inside is no target; such a rectangle can be hit only on its outline.
    if (!IsShown() || !m_pFillDraw || !(m_dwFlags & KVO_DRAW_FILL))
        return FALSE;
    const POINT p{x, y};
    return GetShapeOutline()->PtInPolygon(&p);
}

BOOL kvoRect::HitTestOutline(int x, int y)
{
    if (!IsShown() || !m_pViewport || !m_pViewport->m_pOwnerView || m_points.GetCount() < 4)
        return FALSE;
    const int tolerance = GetOutlineTolerance(m_pViewport->m_pOwnerView);
    if (m_lineDraw.GetStyle() == PS_NULL || m_lineDraw.GetWidth() == 0)
        return FALSE;
    POINT c;
    GetCenter(&c);
    const int a = TruncToInt(m_dRotation);
    // An open rectangle leaves out the edge from corner 3 to corner 0, the top one before turning.
    const int edges = (m_dwFlags & KVO_OPEN) ? 3 : 4;
    for (int i = 0; i < edges; ++i) {
        POINT p = std::as_const(m_points).GetAt(i), q = std::as_const(m_points).GetAt((i + 1) % 4);
        RotatePoint(&c, &p, a);
        RotatePoint(&c, &q, a);
        if (kvoLibrary::IsPointNearLine(x, y, p.x, p.y, q.x, q.y, tolerance))
            return TRUE;
    }
    return FALSE;
}

void kvoRect::GetUpdateRect(RECT* out)
{
    kvoGeometryData all;
    GetRotatedFrame(&all);
    auto addRect = [&all](kvoHandle* h) {
        if (!h)
            return;
        RECT r;
        h->GetUpdateRect(&r);
        // Two opposite corners are enough, as only the bounds of all points are taken in the end.
        const POINT a{r.left, r.top}, b{r.right, r.bottom};
        all.Add(&a);
        all.Add(&b);
    };
    for (kvoHandle* h : m_frameHandles)
        addRect(h);
    addRect(m_pCenterHandle);
    if (all.GetCount() == 0) {
        *out = RECT{-1, -1, 1, 1};
        return;
    }
    all.GetBoundRect(out);
    out->left -= 1;
    out->top -= 1;
    out->right += 1;
    out->bottom += 1;
}

BOOL kvoRect::GetRegion(CDC* dc, CRgn* rgn)
{
    if (!rgn)
        return FALSE;
    // Only an unturned frame off the printer can use the plain rectangle; otherwise the region
    // follows the outline's points.
    if (m_dRotation == 0.0 && !(dc && dc->IsPrinting()) && m_points.GetCount() >= 4) {
        const POINT& a = m_points.GetAt(0);
        const POINT& b = m_points.GetAt(2);
        return rgn->CreateRectRgn(a.x, a.y, b.x, b.y);
    }
    return m_frameOutline.CreateRegion(rgn);
}
