/*
 * Finds what lies under a point or inside a rectangle, and works out the regions and repaint area
 * of an object. HitTest goes from handles to the cached box, then to the interior and the outline,
 * and derived classes can replace the last two steps with tests on their own geometry. Invalidate
 * takes the logical rectangle from GetUpdateRect, converts it to device units and hands it to the
 * viewport's owner.
 */
#include "drawing/model/kvoGraphicObject.h"

#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

#include <QRect>

#include <algorithm>

kvoGraphicObject* kvoGraphicObject::HitTest(const POINT* pt)
{
    if (!IsShown())
        return nullptr;
    // Handles come before the box test because those of a selected object can lie beyond its box,
    // where MissesHitBox would already have rejected the point.
    if (kvoHandle* h = HitTestHandle(pt->x, pt->y))
        return h;
    // Box first: the near zone of an outline ends a tolerance beyond it.
    if (MissesHitBox(*pt))
        return nullptr;
    if (HitTestInside(pt->x, pt->y))
        return this;
    if (HitTestOutline(pt->x, pt->y))
        return this;
    return nullptr;
}

BOOL kvoGraphicObject::HitTestInside(int x, int y)
{
    // Two points or fewer enclose no area, and an open or unfilled object has no interior to hit;
    // such objects are left to HitTestOutline.
    if (!IsShown() || GetPointCount() <= 2 || (m_dwFlags & KVO_OPEN) || !m_pFillDraw ||
        !(m_dwFlags & KVO_DRAW_FILL))
        return FALSE;
    const POINT p{x, y};
    return GetShapeOutline()->PtInPolygon(&p);
}

BOOL kvoGraphicObject::HitTestOutline(int x, int y)
{
    if (!IsShown() || !m_pViewport || !m_pViewport->m_pOwnerView)
        return FALSE;
    const int tolerance = GetOutlineTolerance(m_pViewport->m_pOwnerView);
    const int n = GetPointCount();
    POINT a, b;
    for (int i = 0; i + 1 < n; ++i) {
        GetPoint(&a, i);
        GetPoint(&b, i + 1);
        if (kvoLibrary::IsPointNearLine(x, y, a.x, a.y, b.x, b.y, tolerance))
            return TRUE;
    }
    // A closed outline still needs the edge joining its last and first points. With no points at
    // all, n - 1 would be -1.
    if ((m_dwFlags & KVO_OPEN) || n < 1)
        return FALSE;
    GetPoint(&a, 0);
    GetPoint(&b, n - 1);
    return kvoLibrary::IsPointNearLine(x, y, a.x, a.y, b.x, b.y, tolerance);
}

kvoHandle* kvoGraphicObject::HitTestHandle(int x, int y)
{
    // The handles are this object's own and answer only while it is
    // selected and not locked.
    if (!IsShown() || !(m_dwFlags & KVO_SELECTED) || (m_dwFlags & KVO_LOCKED))
        return nullptr;
    // The order settles which handle wins where several overlap: the centre handle, then vertex
    // handles, then frame handles. Both lists run backwards, so of two overlapping handles in one
    // list the higher index answers.
    if (m_pCenterHandle)
        if (kvoHandle* h = m_pCenterHandle->HitTestPoint(x, y))
            return h;
    for (int i = m_vertexHandles.GetCount() - 1; i >= 0; --i)
        if (kvoHandle* h = m_vertexHandles.GetAt(i))
            if (h->HitTestPoint(x, y))
                return h;
    for (int i = m_frameHandles.GetCount() - 1; i >= 0; --i)
        if (kvoHandle* h = m_frameHandles.GetAt(i))
            if (h->HitTestPoint(x, y))
                return h;
    return nullptr;
}

// Hit when an outline point lies in the rectangle or an edge crosses one of its sides. A rectangle
// wholly inside a closed outline meets neither test, filled or not.
BOOL kvoGraphicObject::HitTestRect(const RECT* rc, int)
{
    const kvoGeometryData* outline = GetOutline();
    const int n = outline->GetCount();
    for (int i = 0; i < n; ++i) {
        const POINT& p = outline->GetAt(i);
        // Left and top are inclusive, right and bottom exclusive: for 0 to 10, x = 0 counts and x
        // = 10 does not. The rectangle has to be normalised, as swapped sides would let no point
        // through.
        if (p.x >= rc->left && p.x < rc->right && p.y >= rc->top && p.y < rc->bottom)
            return TRUE;
    }
    // Catches edges that pass through with both ends outside, such as (-5, 5) to (15, 5) across a
    // rectangle from 0 to 10.
    auto crossesSide = [&](const POINT& a, const POINT& b) {
        const LONG l = rc->left, t = rc->top, r = rc->right, bt = rc->bottom;
        return kvoLibrary::SegmentsIntersect(a.x, a.y, b.x, b.y, l, t, r, t) ||
               kvoLibrary::SegmentsIntersect(a.x, a.y, b.x, b.y, r, t, r, bt) ||
               kvoLibrary::SegmentsIntersect(a.x, a.y, b.x, b.y, r, bt, l, bt) ||
               kvoLibrary::SegmentsIntersect(a.x, a.y, b.x, b.y, l, bt, l, t);
    };
    for (int i = 0; i + 1 < n; ++i)
        if (crossesSide(outline->GetAt(i), outline->GetAt(i + 1)))
            return TRUE;
    if (n > 0 && !(m_dwFlags & KVO_OPEN) && crossesSide(outline->GetAt(n - 1), outline->GetAt(0)))
        return TRUE;
    return FALSE;
}

void kvoGraphicObject::GetUpdateRect(RECT* out)
{
    kvoGeometryData all;
    for (int i = 0; i < m_points.GetCount(); ++i)
        all.Add(&m_points.GetAt(i));
    for (kvoHandle* h : m_vertexHandles) {
        if (!h)
            continue;
        RECT r;
        h->GetUpdateRect(&r);
        // Two opposite corners are enough for the bounding rectangle to take in the whole handle.
        const POINT a{r.left, r.top}, b{r.right, r.bottom};
        all.Add(&a);
        all.Add(&b);
    }
    // With no points and no handles there is nothing to bound, so the caller gets a small box
    // around the origin.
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

BOOL kvoGraphicObject::GetRegionEx(CDC* dc, CRgn* rgn)
{
    return GetRegion(dc, rgn);
}

BOOL kvoGraphicObject::GetRegion(CDC*, CRgn* rgn)
{
    return GetOutline()->CreateRegion(rgn);
}

BOOL kvoGraphicObject::GetDeviceRegion(CDC* dc, CRgn* rgn)
{
    kvoGeometryData device;
    GetOutline()->ToDevice(dc, &device);
    return device.CreateRegion(rgn);
}

void kvoGraphicObject::Invalidate()
{
    if (!m_pViewport || !m_pViewport->m_pOwner)
        return;
    RECT r;
    GetUpdateRect(&r);
    m_pViewport->LogicalToDeviceRect(&r);
    // The conversion may swap the sides, hence min and max. A QRect built from two points includes
    // the second one, so 1 is taken off: 10 to 20 becomes 10 to 19, and 5 to 24 after the
    // adjustment below.
    QRect q = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                    QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
    q.adjust(-5, -5, 5, 5);
    m_pViewport->m_pOwner->ScheduleRepaint(q);
}
