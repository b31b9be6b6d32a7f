/*
 * Keeps a page's rectangle and its list of children, and answers what is asked of them: size,
 * shown children, drawing extent, regions and overlap order. SetPaperRect sets the outline and its
 * copy in m_frameOutline together; size and region are worked out from the outline at each call.
 * The order of m_children is the stacking order, which the page's drawing follows and
 * CompareOverlapOrder turns into a sign. The image display mode held here is one value for all
 * pages.
 */
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoKinds.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoLibrary.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "platform/gdi/CRgn.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Drawing reads this more than once per page, from the band threads too, so it must not change
// while a page is being drawn.
int g_imageDisplayMode = 0;


// PtInRect leaves out the right and bottom edges, so a corner lying on them counts as outside.
BOOL InRect(const RECT& r, LONG x, LONG y)
{
    return PtInRect(r, POINT{x, y});
}

// Each segment of the outline, closed unless the object is an open figure.
BOOL OutlinesCross(kvoGraphicObject* a, kvoGraphicObject* b)
{
    const kvoGeometryData* ga = a->GetOutline();
    const kvoGeometryData* gb = b->GetOutline();
    const int na = ga->GetCount(), nb = gb->GetCount();
    // A closed outline of 4 points has 4 segments, the last one wrapping back to point 0; an open
    // one has 3.
    const int ea = (a->GetFlags() & KVO_OPEN) ? na - 1 : na;
    const int eb = (b->GetFlags() & KVO_OPEN) ? nb - 1 : nb;
    if (na < 2 || nb < 2)
        return FALSE;
    for (int i = 0; i < ea; ++i) {
        const POINT& p1 = ga->GetAt(i);
        const POINT& p2 = ga->GetAt((i + 1) % na);
        for (int j = 0; j < eb; ++j) {
            const POINT& q1 = gb->GetAt(j);
            const POINT& q2 = gb->GetAt((j + 1) % nb);
            if (kvoLibrary::SegmentsIntersect(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y))
                return TRUE;
        }
    }
    // An outline lying wholly inside the other crosses nothing and ends here too;
    // CompareOverlapOrder tests the boxes for that case first.
    return FALSE;
}

} // namespace

int GetImageDisplayMode()
{
    return g_imageDisplayMode;
}

void SetImageDisplayMode(int mode)
{
    g_imageDisplayMode = mode;
}

kvoPaper::kvoPaper()
{
    m_dwKind |= KVO_KIND_PAPER_BIT;
    SetFillDraw(nullptr);
}

kvoPaper::kvoPaper(const RECT* rect, kvoViewport* owner) : kvoGroup(rect, owner, KVO_VISIBLE | KVO_LIVE)
{
    m_dwKind |= KVO_KIND_PAPER_BIT;
}

// The hit index and its lock are not copied: the new page starts without an index.
kvoPaper::kvoPaper(const kvoPaper& other) : kvoGroup(other, CopyChildrenOnly{})
{
    m_dwKind = KVO_KIND_PAPER;
    // The base copy squares the outline to four corners; a page keeps its own.
    m_points.Copy(other.m_points);
    m_frameOutline.Copy(other.m_frameOutline);
    m_pointTypes = other.m_pointTypes;
    m_bBorder = other.m_bBorder;
}

kvoPaper::~kvoPaper() = default;

kvoGraphicObject* kvoPaper::Clone()
{
    return new kvoPaper(*this);
}

kvoCanvas* kvoPaper::GetCanvas() const
{
    kvoGraphicObject* parent = GetParent();
    // The kind bit is what makes the cast valid; a page without a parent gives NULL.
    return parent && (parent->GetKind() & KVO_KIND_CANVAS_BIT) ? static_cast<kvoCanvas*>(parent) : nullptr;
}

// Empty so that a recalculation leaves the page's rectangle alone.
void kvoPaper::Recalc() {}

void kvoPaper::AddChild(kvoGraphicObject* child)
{
    // A child already in the list keeps its place in the stacking order.
    if (!child || m_children.Find(child) >= 0)
        return;
    child->SetParent(this);
    m_children.Add(child);
}

void kvoPaper::SetPaperRect(const RECT* rect)
{
    if (!rect)
        return;
    if (m_points.GetCount() > 0) {
        RECT r = *rect;
        m_points = kvoGeometryData(&r);
    } else {
        kvoRect::SetRect(rect, m_pViewport, 0);
    }
    m_frameOutline.Copy(m_points);
}

CSize kvoPaper::GetPaperSize()
{
    const kvoGeometryData* outline = GetOutline();
    if (outline->GetCount() == 0)
        return CSize(0, 0);
    POINT l, t, r, b;
    outline->GetLeftPoint(&l);
    outline->GetTopPoint(&t);
    outline->GetRightPoint(&r);
    outline->GetBottomPoint(&b);
    // Subtracted in 64 bits: edges at -2000000000 and 2000000000 lie 4000000000 apart, more than
    // an int holds.
    return CSize(SaturateToInt(std::llabs(int64_t(r.x) - l.x)), SaturateToInt(std::llabs(int64_t(b.y) - t.y)));
}

int kvoPaper::GetVisibleObjectCount()
{
    int n = 0;
    for (kvoGraphicObject* child : m_children)
        if (child && child->HasFlags(KVO_VISIBLE | KVO_LIVE))
            ++n;
    return n;
}

kvoGraphicObject* kvoPaper::GetVisibleObjectAt(int n)
{
    if (n < 0)
        return nullptr;
    // n counts down only on shown children, so with shown, hidden, shown, n = 1 gives the third.
    // The test must stay the same as in GetVisibleObjectCount.
    for (kvoGraphicObject* child : m_children)
        if (child && child->HasFlags(KVO_VISIBLE | KVO_LIVE) && n-- == 0)
            return child;
    return nullptr;
}

BOOL kvoPaper::GetRegion(CDC*, CRgn* rgn)
{
    const kvoGeometryData* outline = GetOutline();
    if (!rgn || outline->GetCount() < 5)
        return FALSE;
    // Points 0 and 4 are opposite corners of the 8-point outline, hence the need for at least 5
    // points.
    const POINT& a = outline->GetAt(0);
    const POINT& b = outline->GetAt(4);
    return rgn->CreateRectRgn(a.x, a.y, b.x, b.y);
}

BOOL kvoPaper::GetDeviceRegion(CDC* dc, CRgn* rgn)
{
    const kvoPrinterAttribute& printer = GetPrinterAttribute();
    const POINT off = printer.GetPrintOffset();
    const SIZE size = printer.GetPrintableSize();
    const RECT r{off.x, off.y, off.x + size.cx, off.y + size.cy};
    kvoBrushDraw grey(RGB(192, 192, 192));
    grey.GetDeviceRectRegion(dc, rgn, &r);
    return TRUE;
}

// --- hits and order -----------------------------------------------------------------

void kvoPaper::GetDrawingExtent(RECT* out)
{
    RECT P;
    GetBoundRect(&P);
    RECT E = P;
    for (kvoGraphicObject* child : m_children) {
        if (!child || !child->HasFlags(KVO_VISIBLE | KVO_LIVE) || child->GetOutline()->GetCount() == 0)
            continue;
        RECT r;
        child->GetOutline()->GetBoundRect(&r);
        E.left = std::min(E.left, r.left);
        E.top = std::min(E.top, r.top);
        E.right = std::max(E.right, r.right);
        E.bottom = std::max(E.bottom, r.bottom);
    }
    // In 64 bits: stored objects may lie anywhere in the coordinate range.
    const int64_t pw = int64_t(P.right) - P.left, ph = int64_t(P.bottom) - P.top;
    // Nothing sticks out of the page, or a zero side would lead to a division by zero below.
    if (EqualRect(E, P) || pw == 0 || ph == 0) {
        *out = E;
        return;
    }
    const double a = double(pw) / double(ph);
    const int64_t ew = int64_t(E.right) - E.left, eh = int64_t(E.bottom) - E.top;
    // Widens or heightens the union, never shrinks it. A 2000 x 1000 page with a union of 3000 x
    // 1000 has a = 2: w = 2000 is too narrow, so w becomes 3000 and h 1500.
    int64_t w = TruncToInt(double(eh) * a), h;
    if (w < ew) {
        w = ew;
        h = TruncToInt(double(ew) / a);
    } else {
        h = eh;
    }
    *out = RECT{E.left, E.top, SaturateToInt(E.left + w), SaturateToInt(E.top + h)};
}

int kvoPaper::CompareOverlapOrder(kvoGraphicObject* a, kvoGraphicObject* b)
{
    if (!a || !b)
        return 0;
    const int ia = IndexOfChild(a);
    const int ib = IndexOfChild(b);
    RECT ra, rb;
    a->GetOutline()->GetBoundRect(&ra);
    b->GetOutline()->GetBoundRect(&rb);
    // One box holding the other counts as overlap without a look at the outlines. Children 2 and 5
    // give -3: a lies below b.
    if ((InRect(ra, rb.left, rb.top) && InRect(ra, rb.right, rb.bottom)) ||
        (InRect(rb, ra.left, ra.top) && InRect(rb, ra.right, ra.bottom)))
        return ia - ib;
    // Spares the comparison of every pair of segments where there is no order to report.
    if (ia == -1 || ib == -1 || ia == ib)
        return 0;
    return OutlinesCross(a, b) ? ia - ib : 0;
}
