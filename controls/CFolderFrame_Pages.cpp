// The page switch behind a click on a page tab.
#include "controls/CFolderFrame.h"

#include "controls/CFolderTabCtrl.h"
#include "drawing/model/FloatToInt.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/view/kvoView.h"

#include <cctype>

namespace {

// The 1-based page number a tab's text starts with; 0 when it has none.
int PageNumberOf(const CFolderTabItem* tab)
{
    if (!tab)
        return 0;
    // The cast in the digit tests matters because text bytes above 127 can be negative as char,
    // which isdigit does not accept.
    const char* s = tab->m_text.GetString();
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return 0;
    long n = 0;
    // The bound ends the loop after at most seven digits from a nonzero start, so n cannot
    // overflow: "12345678" gives 1234567.
    while (std::isdigit(static_cast<unsigned char>(*s)) && n < 1000000)
        n = n * 10 + (*s++ - '0');
    return int(n);
}

} // namespace

void CFolderFrame::OnTabChanged(int t)
{
    kvoView* view = m_pView;
    kvoCanvas* canvas = view ? view->GetCanvas() : nullptr;
    // The page comes from the tab's text, not its index, since the row may start later: if tab 0
    // reads 3, tab 1 reads 4 and gives page 3. A missing tab gives -1 and is refused.
    const int page = PageNumberOf(m_pTabs->GetTab(t)) - 1;
    if (!canvas || page < 0 || page >= canvas->GetPageCount())
        return;

    if (m_pHost->IsTextInputVisible())
        view->setFocus();
    // Done while the old page is still current, before the switch below.
    view->DeselectAll();
    canvas->SetCurrentPage(page);
    m_pHost->UpdateStatusBar();

    if (kvoPaper* paper = canvas->GetCurrentPage()) {
        const CSize size = paper->GetPaperSize();
        kvoViewport* vp = view->GetViewport();
        vp->m_pageCx = size.cx;
        vp->m_pageCy = size.cy;
        // The margin is 1.25 times the page size: a width of 2000 gives 2500.
        vp->m_minMarginX = TruncToInt(size.cx * 2.5 * 0.5);
        vp->m_minMarginY = TruncToInt(size.cy * 2.5 * 0.5);
    }
    view->UpdateScrollSizes(view->viewport()->width(), view->viewport()->height());
    view->InvalidateDeviceRect(view->viewport()->rect());
    m_pHost->InvalidateRulers();
    m_pHost->UpdatePropertyBar(page);
    view->setFocus();

    // A tab at an edge of the row scrolls the row by one page.
    const CFolderTabItem* tab = m_pTabs->GetTab(t);
    const CRect r = tab ? tab->m_rect : CRect(0, 0, 0, 0);
    const CRect c(0, 0, m_pTabs->width(), m_pTabs->height());
    int first = PageNumberOf(m_pTabs->GetTab(0)) - 1;
    // No scrolling for a tab that ends inside the row and is not the first, nor when the row is no
    // wider than the tab.
    if ((r.right <= c.right && t != 0) || c.Width() <= r.Width())
        return;
    if (t == 0 && first > 0)
        --first;
    else if (r.right > c.right)
        ++first;
    FillPageTabs(first, canvas->GetPageCount(), page);
}

void CFolderFrame::FillPageTabs(int first, int pageCount, int currentPage)
{
    m_pTabs->RemoveAllTabs();
    first = std::max(0, first);
    for (int i = first; i < pageCount; ++i) {
        CString text;
        // The number must lead the text, because PageNumberOf reads it back from there.
        text.Format("%d", i + 1);
        m_pTabs->AddTab(text + "ページ"_sj);
    }
    // Turns a page into a tab index: with first 2, page 3 is tab 1. It is negative when the
    // current page lies before the row.
    m_pTabs->SelectTab(currentPage - first);
    m_pTabs->update();
}

int CFolderFrame::GetFirstTabPage() const
{
    return PageNumberOf(m_pTabs ? m_pTabs->GetTab(0) : nullptr) - 1;
}

void CFolderFrame::ScrollPageTabs(int direction)
{
    kvoCanvas* canvas = m_pView ? m_pView->GetCanvas() : nullptr;
    if (!canvas)
        return;
    const int n = canvas->GetPageCount();
    // An empty row reports -1, which is raised to 0 so that it fills from the first page.
    int first = std::max(0, GetFirstTabPage());
    if (direction == 0 && first > 0)
        --first;
    else if (direction == 1 && first + 1 < n)
        ++first;
    FillPageTabs(first, n, canvas->GetCurrentPageIndex());
}
