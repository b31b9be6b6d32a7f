// The editing view's side of the two-colour output mode: the separation
// engine and its settings while the mode is on, the page images that feed
// it, and printing the separated page.
#include "app/qelView.h"

#include "controls/CFolderFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoShellServices.h"
#include "output/CTwoColorSeparator.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/image/CBaseImage.h"
#include "platform/ui/WaitCursor.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// How many views are in the mode; the text library draws in its two-colour
// form while one is.
int g_viewsInTwoColour = 0;

// Compares pointers, so it finds the page object itself, not an equal one. The loop tests canvas
// before it asks for the count, so a null canvas gives -1, just as a page that is not on it does.
int LiveIndexOf(kvoCanvas* canvas, kvoPaper* page)
{
    for (int i = 0; canvas && i < canvas->GetPageCount(); ++i)
        if (canvas->GetPage(i) == page)
            return i;
    return -1;
}

} // namespace

// The count is shared by the whole process: one view in the mode turns the flag to 0 for text
// drawn in every view, and it returns to 1 when the last such view leaves.
int qelView::GetTextDrawFlag()
{
    return g_viewsInTwoColour > 0 ? 0 : 1;
}

void qelView::EnterTwoColourMode()
{
    // Counted on the first entry only. Entering again replaces the engine, while
    // LeaveTwoColourMode subtracts once, so a second increment would hold the flag at 0 for good.
    if (!m_pSeparator)
        ++g_viewsInTwoColour;
    // The new engine starts without the old one's settings and page image. Page 0 is merely noted
    // here; the image arrives with SetSeparationPage.
    m_pSeparator = std::make_unique<CTwoColorSeparator>();
    m_nSeparationPage = 0;
}

void qelView::LeaveTwoColourMode()
{
    // Has to come before the reset, which removes the evidence that this view was counted. Leaving
    // twice subtracts once.
    if (m_pSeparator)
        --g_viewsInTwoColour;
    m_pSeparator.reset();
}

// Stores the values and no more; the bitmaps are remade by a separate call to
// RebuildSeparationBitmaps.
BOOL qelView::SetSeparationValues(int output, int mode, int colour1)
{
    if (!m_pSeparator)
        return FALSE;
    m_pSeparator->m_nOutput = output;
    m_pSeparator->m_nMode = mode;
    m_pSeparator->m_nInk = colour1;
    return TRUE;
}

BOOL qelView::SetSeparationOutput(int output)
{
    if (!m_pSeparator)
        return FALSE;
    m_pSeparator->m_nOutput = output;
    return TRUE;
}

BOOL qelView::SetSeparationColour1(int colour1)
{
    if (!m_pSeparator)
        return FALSE;
    m_pSeparator->m_nInk = colour1;
    return TRUE;
}

// 0 also stands for the mode being off, so the value alone does not tell the two apart.
int qelView::GetSeparationMode() const
{
    return m_pSeparator ? m_pSeparator->m_nMode : 0;
}

int qelView::GetSeparationOutput() const
{
    return m_pSeparator ? m_pSeparator->m_nOutput : 0;
}

int qelView::GetSeparationColour1() const
{
    return m_pSeparator ? m_pSeparator->m_nInk : 0;
}

// Each pointer may be null when that bitmap is not wanted. Plate 1 is the red plate and plate 2
// the base plate. With the mode off, the caller's variables are left untouched.
BOOL qelView::GetSeparationBitmaps(CBitmap** preview, CBitmap** plate2, CBitmap** plate1)
{
    if (!m_pSeparator)
        return FALSE;
    if (preview)
        *preview = m_pSeparator->GetPreviewBitmap();
    if (plate2)
        *plate2 = m_pSeparator->GetBasePlateBitmap();
    if (plate1)
        *plate1 = m_pSeparator->GetRedPlateBitmap();
    return TRUE;
}

BOOL qelView::GetMonochromeBitmap(CBitmap** out)
{
    if (!m_pSeparator || !out)
        return FALSE;
    *out = m_pSeparator->MakeMonochromeBitmap();
    return TRUE;
}

BOOL qelView::RebuildSeparationBitmaps()
{
    if (!m_pSeparator)
        return FALSE;
    m_pSeparator->MakePreviewBitmap();
    m_pSeparator->MakeBasePlateBitmap();
    m_pSeparator->MakeRedPlateBitmap();
    return TRUE;
}

BOOL qelView::SetSeparationPage(int index)
{
    kvoCanvas* canvas = GetCanvas();
    // Only a live page: a page beyond the document would leave the engine
    // with nothing while the caller went on as if it had one.
    if (!m_pSeparator || !canvas || !GetCurrentPage() || index < 0 || index >= canvas->GetPageCount())
        return FALSE;
    // At 96 dpi an A4 page of 2100 x 2970 becomes 794 x 1123 pixels.
    CBitmap* image = RenderScreenPageDib(index, 96);
    if (!image)
        return FALSE;
    // Noted only once there is an image, so a failed rendering keeps the previous page number.
    m_nSeparationPage = index;
    return m_pSeparator->SetPageImage(image);
}

CBitmap* qelView::RenderScreenPageDib(int index, int dpi)
{
    kvoCanvas* canvas = GetCanvas();
    kvoPaper* page = canvas && index >= 0 && index < canvas->GetPageCount() ? canvas->GetPage(index) : nullptr;
    if (!page || dpi <= 0)
        return nullptr;
    const CSize size = page->GetPaperSize();
    // Paper sizes are in 0.1 mm, 254 to the inch.
    const int width = int(std::lround(size.cx * dpi / 254.0)), height = int(std::lround(size.cy * dpi / 254.0));
    // The product is taken in 64 bits so that it cannot overflow before the test. The limit of
    // 2^28 pixels is 1 GiB at the four bytes a pixel of RGB32.
    if (width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 28))
        return nullptr;
    QImage picture(width, height, QImage::Format_RGB32);
    // QImage leaves its pixels uninitialised, so the paper has to be painted first.
    picture.fill(Qt::white);
    {
        // The DC lives in its own scope: it is flushed and gone before the picture is read below.
        CDC dc;
        if (!dc.CreateForImage(&picture))
            return nullptr;
        RenderMapped(&dc, page, size, CSize(width, height), 0, POINT{0, 0});
        dc.Flush();
    }
    auto* image = new CBitmap;
    if (!image->CreateFromImage(picture)) {
        delete image;
        return nullptr;
    }
    return image;
}

// Builds a separate engine with the view's three settings, so that a print image never replaces
// the one the view is showing. Null when the engine refuses the image.
std::unique_ptr<CTwoColorSeparator> qelView::LocalSeparator(CBitmap* pageImage)
{
    auto engine = std::make_unique<CTwoColorSeparator>();
    engine->m_nOutput = GetSeparationOutput();
    engine->m_nMode = GetSeparationMode();
    engine->m_nInk = GetSeparationColour1();
    if (!engine->SetPageImage(pageImage))
        return nullptr;
    return engine;
}

BOOL qelView::DrawTwoColour(CDC* dc)
{
    kvoCanvas* canvas = GetCanvas();
    if (!dc || !canvas)
        return FALSE;
    // A DC that is not printing gets the ordinary drawing and counts as a success, so OnPrint does
    // not stop for it.
    if (!dc->IsPrinting()) {
        OnDraw(dc);
        return TRUE;
    }
    kvoPaper* page = canvas->GetCurrentPage();
    // The printer's copy of the settings: the view's engine stays as it is.
    std::unique_ptr<CTwoColorSeparator> engine = LocalSeparator(RenderPageDib(LiveIndexOf(canvas, page), 300));
    if (!engine)
        return FALSE;
    const CSize size = page->GetPaperSize();
    DrawPrinted(dc, [&](CDC* target) { engine->DrawOutput(target, 0, 0, size.cx, size.cy); });
    return TRUE;
}

void qelView::OnPrint(CDC* dc, kvoPrintInfo* info)
{
    if (!m_pSeparator) {
        kvoView::OnPrint(dc, info);
        return;
    }
    kvoCanvas* canvas = GetCanvas();
    if (!dc || !info || !canvas)
        return;
    // Cleared on the first page of the range only, so a failure on any page stays on record for
    // the rest of the job.
    if (info->m_nCurPage == info->m_nFromPage)
        m_bTwoColourPrintFailed = FALSE;
    // Print pages count from 1 and canvas pages from 0. This must precede DrawTwoColour, which
    // separates whichever page is current.
    canvas->SetCurrentPage(int(info->m_nCurPage) - 1);
    const bool realPrinter = !dc->IsPreviewDC();
    std::unique_ptr<CWaitCursor> wait;
    if (realPrinter) {
        wait = std::make_unique<CWaitCursor>();
        setUpdatesEnabled(false);
    }
    if (!DrawTwoColour(dc)) {
        // No blank pages for pages that could not be separated.
        m_bTwoColourPrintFailed = TRUE;
        info->m_bContinuePrinting = FALSE;
    }
    if (realPrinter)
        setUpdatesEnabled(true);
}
