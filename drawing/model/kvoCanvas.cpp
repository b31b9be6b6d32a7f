/*
 * Holds the pages as children and passes drawing and hit tests to the current one. Which page is
 * current is stored nowhere but in the page flags, so changing it means clearing KVO_VISIBLE on
 * one page and setting it on another. GetPage and SetCurrentPage number the live pages, whereas
 * GetCurrentPageIndex and MoveCurrentTo use positions in the child list; the two differ as soon as
 * a dead page comes first. After a change the owner view is told and a repaint is scheduled.
 */
#include "drawing/model/kvoCanvas.h"

#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoBrushDraw.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPrinterAttribute.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoViewInterface.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

#include <QImage>
#include <QRect>

namespace {

constexpr RECT kCanvasRect{0, 0, 1, 1};
constexpr RECT kFirstPageRect{0, 0, 10000, 10000};
constexpr COLORREF kWhite = 0xFFFFFF;

BOOL IsLive(kvoGraphicObject* o)
{
    // NULL counts as dead, so loops over the children need no test of their own.
    return o && (o->GetFlags() & KVO_LIVE);
}

} // namespace

kvoCanvas::kvoCanvas()
{
    m_dwKind |= KVO_KIND_CANVAS_BIT;
    m_dwFlags |= KVO_CANVAS_GRID;
    if (!m_pFillDraw)
        SetFillDraw(new kvoBrushDraw(kWhite));
}

kvoCanvas::kvoCanvas(kvoViewport* owner) : kvoGroup(&kCanvasRect, owner, KVO_VISIBLE | KVO_LIVE)
{
    m_dwKind |= KVO_KIND_CANVAS_BIT;
    m_dwFlags |= KVO_CANVAS_GRID;
    if (!m_pFillDraw)
        SetFillDraw(new kvoBrushDraw(kWhite));
    // A virtual call in a constructor goes no further than this class, and the qualified name says
    // so.
    kvoCanvas::SetDefaults();
}

kvoCanvas::~kvoCanvas() = default;

void kvoCanvas::SetDefaults()
{
    RemovePages(TRUE);
    auto* page = new kvoPaper(&kFirstPageRect, m_pViewport);
    // The page prototype gives the first page its size, flags and white fill.
    kvoObjectFactory::GetInstance()->ApplyPrototype(page);
    // Set after the prototype, which brings flags of its own, so that the new page is sure to be
    // the current one.
    page->SetFlags(page->GetFlags() | KVO_VISIBLE | KVO_LIVE);
    page->SetParent(this);
    m_children.Add(page);
}

// --- pages ------------------------------------------------------------------------

kvoPaper* kvoCanvas::GetCurrentPage()
{
    const int i = GetCurrentPageIndex();
    return i < 0 ? nullptr : static_cast<kvoPaper*>(m_children.GetAt(i));
}

int kvoCanvas::GetCurrentPageIndex()
{
    for (int i = 0; i < m_children.GetCount(); ++i) {
        kvoGraphicObject* page = m_children.GetAt(i);
        if (page && page->HasFlags(KVO_VISIBLE | KVO_LIVE))
            return i;
    }
    return -1;
}

int kvoCanvas::GetPageCount()
{
    int n = 0;
    for (kvoGraphicObject* page : m_children)
        if (IsLive(page))
            ++n;
    return n;
}

kvoPaper* kvoCanvas::GetPage(int n)
{
    if (n < 0)
        return nullptr;
    // The && keeps n from dropping at a dead page. With live, dead, live and n = 1, the first page
    // takes n to 0, the second is passed over and the third is returned.
    for (kvoGraphicObject* page : m_children)
        if (IsLive(page) && n-- == 0)
            return static_cast<kvoPaper*>(page);
    return nullptr;
}

CSize kvoCanvas::GetPageSize()
{
    kvoPaper* page = GetCurrentPage();
    if (!page)
        return CSize(0, 0);
    RECT r;
    page->GetBoundRect(&r);
    // Subtracted in 64 bits, as the sides of a very large page can be further apart than an int
    // holds.
    return CSize(SaturateToInt(int64_t(r.right) - r.left), SaturateToInt(int64_t(r.bottom) - r.top));
}

void kvoCanvas::SetCurrentPage(int n)
{
    const int count = GetPageCount();
    if (count == 0)
        return;
    if (n < 0 || n >= count)
        n = 0;
    // All live pages are hidden first: the first visible one counts as current, so one left
    // visible ahead of page n would win.
    for (kvoGraphicObject* page : m_children)
        if (IsLive(page))
            page->SetFlags(page->GetFlags() & ~KVO_VISIBLE);
    // Not NULL, as there is a live page and n is now below their count.
    kvoPaper* current = GetPage(n);
    current->SetFlags(current->GetFlags() | KVO_VISIBLE);
    if (GetShellServices()->GetActiveKvoView()) {
        // GetPageSize measures the current page, so this must follow the change of flags.
        const CSize size = GetPageSize();
        kvoPrinterAttribute& printer = GetPrinterAttribute();
        printer.SelectPaperForPage(&size);
        printer.UpdatePrinterDC();
    }
    NotifyCurrentPage();
    InvalidateView();
}

// Both indexes must name existing children, and from the current page, as nothing is tested here.
void kvoCanvas::MoveCurrentTo(int from, int to)
{
    kvoGraphicObject* old = m_children.GetAt(from);
    kvoGraphicObject* next = m_children.GetAt(to);
    old->SetFlags(old->GetFlags() & ~KVO_VISIBLE);
    next->SetFlags(next->GetFlags() | KVO_VISIBLE);
    NotifyCurrentPage();
    InvalidateView();
}

void kvoCanvas::NotifyCurrentPage()
{
    if (m_pViewport && m_pViewport->m_pOwnerView)
        m_pViewport->m_pOwnerView->OnCurrentPageChanged();
}

void kvoCanvas::NextPage()
{
    const int i = GetCurrentPageIndex();
    if (i < 0 || i == m_children.GetCount() - 1)
        return;
    // With only dead pages ahead the loop runs out, and there is no notice and no repaint.
    for (int j = i + 1; j < m_children.GetCount(); ++j)
        if (IsLive(m_children.GetAt(j))) {
            MoveCurrentTo(i, j);
            return;
        }
}

void kvoCanvas::PrevPage()
{
    const int i = GetCurrentPageIndex();
    if (i <= 0)
        return;
    for (int j = i - 1; j >= 0; --j)
        if (IsLive(m_children.GetAt(j))) {
            MoveCurrentTo(i, j);
            return;
        }
}

void kvoCanvas::FirstPage()
{
    const int i = GetCurrentPageIndex();
    if (i <= 0)
        return;
    // Stops short of i: if only dead pages come before it, the current page stays.
    for (int j = 0; j < i; ++j)
        if (IsLive(m_children.GetAt(j))) {
            MoveCurrentTo(i, j);
            return;
        }
}

void kvoCanvas::LastPage()
{
    const int i = GetCurrentPageIndex();
    if (i < 0 || i == m_children.GetCount() - 1)
        return;
    // Searched from the end, so the first live page met is the last one.
    for (int j = m_children.GetCount() - 1; j > i; --j)
        if (IsLive(m_children.GetAt(j))) {
            MoveCurrentTo(i, j);
            return;
        }
}

void kvoCanvas::AddPage(kvoPaper* page)
{
    if (!page || m_children.Find(page) >= 0)
        return;
    page->SetParent(this);
    // The flags stay as the caller set them, unlike in InsertPage.
    m_children.Add(page);
}

void kvoCanvas::InsertPage(int after, kvoPaper* page)
{
    if (!page || m_children.Find(page) >= 0)
        return;
    page->SetParent(this);
    // Being visible does not make the page current while an earlier page is visible and live too.
    if (InsertIntoList(after, page))
        page->SetFlags(page->GetFlags() | KVO_VISIBLE | KVO_LIVE);
}

void kvoCanvas::RemovePages(BOOL deleteThem)
{
    m_children.RemoveAll(deleteThem);
}

void kvoCanvas::InvalidateView()
{
    if (!m_pViewport || !m_pViewport->m_pOwner)
        return;
    // The repaint takes its size from the back buffer, so without one nothing is scheduled.
    const QImage* buffer = m_pViewport->m_pOwner->BackBuffer();
    if (buffer)
        m_pViewport->m_pOwner->ScheduleRepaint(QRect(QPoint(0, 0), buffer->size()));
}

// --- drawing and hits through the current page ---------------------------------------

kvoGraphicObject* kvoCanvas::HitTest(const POINT* p)
{
    kvoPaper* page = GetCurrentPage();
    return page ? page->HitTest(p) : nullptr;
}

void kvoCanvas::OnDraw(CDC* dc)
{
    // Only the page is drawn; the canvas paints no fill of its own here.
    DrawChildren(dc);
}

void kvoCanvas::DrawChildren(CDC* dc)
{
    if (kvoPaper* page = GetCurrentPage())
        page->OnDraw(dc);
}

void kvoCanvas::OnDrawContent(CDC* dc)
{
    if (kvoPaper* page = GetCurrentPage())
        page->OnDrawContent(dc);
}

// Empty on purpose of the override: the canvas shows no frame line.
void kvoCanvas::DrawLine(CDC*, kvoLineDraw*) {}
