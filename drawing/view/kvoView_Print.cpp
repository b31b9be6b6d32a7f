// Printing: the print dialog with the added margin, one page per printed
// page at the printer's own scale, and the added margin or fit to paper.
#include "drawing/view/kvoView.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/view/kvoFrameWnd.h"
#include "drawing/view/kvoPreviewView.h"
#include "resources/view/ViewIds.h"
#include "platform/image/CBaseImage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QPrinter>

#include <algorithm>

namespace {

constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;

// Updates of the window are held back while a real printer prints.
class UpdatesLocked {
public:
    // With on false the widget pointer stays null and both ends do nothing. The destructor turns
    // updates on outright instead of restoring an earlier state, so two locks on the same widget
    // must not overlap.
    explicit UpdatesLocked(QWidget* w, bool on) : m_widget(on ? w : nullptr)
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesLocked()
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(true);
    }
    UpdatesLocked(const UpdatesLocked&) = delete;
    UpdatesLocked& operator=(const UpdatesLocked&) = delete;

private:
    QWidget* m_widget;
};

} // namespace

// FALSE means nothing is to be printed: no canvas, or the dialog was not confirmed. A preview
// takes the whole document without asking. Fit to paper is switched off at every start, so the
// dialog opens with it off, while the margin settings change only after OK.
BOOL kvoView::OnPreparePrinting(kvoPrintInfo* info)
{
    kvoCanvas* canvas = GetCanvas();
    if (!info || !canvas)
        return FALSE;
    if (info->m_bPreview)
        if (kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this))
            frame->ShowRulers(FALSE);
    // A canvas without pages still counts as one, which keeps the range at 1 to 1 and the clamps
    // below valid.
    const int count = std::max(1, canvas->GetPageCount());
    info->m_nMinPage = 1;
    info->m_nMaxPage = UINT(count);
    info->m_nFromPage = 1;
    info->m_nToPage = UINT(count);
    kvoShellServices* shell = GetShellServices();
    shell->SetFitToPaper(FALSE);
    if (info->m_bPreview)
        return TRUE;

    kvoPrintAddBlankValues values;
    values.addBlank = shell->GetAddBlankFlag();
    values.blankLenMM = shell->GetAddBlankLen();
    values.fitToPaper = shell->GetFitToPaper();
    values.minPage = 1;
    values.maxPage = count;
    values.fromPage = 1;
    values.toPage = count;
    const DWORD flags = PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_ENABLEPRINTTEMPLATE;
    if (GetOutputServices()->RunPrintAddBlankDialog(FALSE, flags, nullptr, &values) != IDOK)
        return FALSE;
    shell->SetAddBlankFlag(values.addBlank);
    shell->SetAddBlankLen(values.blankLenMM);
    shell->SetFitToPaper(values.fitToPaper);
    // The ends may come in either order: 7 to 3 in a document of 5 pages becomes 3 to 5.
    if (values.pageNums) {
        // A range beyond the document would print its first page again and again.
        const int from = std::clamp(std::min(values.fromPage, values.toPage), 1, count);
        const int to = std::clamp(std::max(values.fromPage, values.toPage), 1, count);
        info->m_nFromPage = UINT(from);
        info->m_nToPage = UINT(to);
    }
    return TRUE;
}

// Remembers the current page as an index, because OnPrint changes the canvas's current page for
// each printed page. The index stays 0 when no page matches. Each call needs a later OnEndPrinting
// to put the page back.
void kvoView::OnBeginPrinting(CDC*, kvoPrintInfo*)
{
    m_nPageBeforePrinting = 0;
    kvoCanvas* canvas = GetCanvas();
    if (!canvas)
        return;
    kvoPaper* current = canvas->GetCurrentPage();
    for (int i = 0; i < canvas->GetPageCount(); ++i)
        if (canvas->GetPage(i) == current) {
            m_nPageBeforePrinting = i;
            break;
        }
}

// Page numbers in the print info start at 1, canvas indexes at 0. A preview DC gets neither the
// wait cursor nor the update lock.
void kvoView::OnPrint(CDC* dc, kvoPrintInfo* info)
{
    kvoCanvas* canvas = GetCanvas();
    if (!dc || !info || !canvas)
        return;
    canvas->SetCurrentPage(int(info->m_nCurPage) - 1);
    const bool realPrinter = !dc->IsPreviewDC();
    std::unique_ptr<CWaitCursor> wait;
    if (realPrinter)
        wait = std::make_unique<CWaitCursor>();
    UpdatesLocked locked(this, realPrinter);
    kvoShellServices* shell = GetShellServices();
    const int oldMode = shell->GetOldImageMode();
    FENNICK_SetDrawImageOLDMode(oldMode);
    // The old image mode wins: when it is set, the print mode is passed as 0.
    FENNICK_SetDrawImagePrintMode(oldMode ? 0 : shell->GetPrintMode());
    OnDraw(dc);
    // Both modes are set outside this view and would otherwise still hold for whatever draws
    // images next.
    FENNICK_SetDrawImageOLDMode(0);
    FENNICK_SetDrawImagePrintMode(0);
}

void kvoView::OnEndPrinting(CDC*, kvoPrintInfo*)
{
    if (kvoCanvas* canvas = GetCanvas())
        canvas->SetCurrentPage(m_nPageBeforePrinting);
}

void kvoView::DrawPrinted(CDC* dc)
{
    DrawPrinted(dc, nullptr);
}

// Draws content, or the canvas when content is empty, on a DC whose mapping is already prepared.
// Margin and fit are made by changing that mapping, so the drawing code knows nothing of them;
// mapping and zoom are put back afterwards.
void kvoView::DrawPrinted(CDC* dc, const std::function<void(CDC*)>& content)
{
    kvoCanvas* canvas = GetCanvas();
    auto draw = [&] {
        if (content)
            content(dc);
        else
            canvas->OnDrawContent(dc);
    };
    // The screen zoom comes back exactly as it was, fractions included.
    const double zoom = m_viewport.m_zoom;
    m_viewport.m_zoom = 100.0;
    kvoShellServices* shell = GetShellServices();
    const BOOL addBlank = shell->GetAddBlankFlag();
    const BOOL fit = shell->GetFitToPaper();
    if (!addBlank && !fit) {
        draw();
        m_viewport.m_zoom = zoom;
        return;
    }

    const int mode = dc->GetMapMode();
    const CPoint winOrg = dc->GetWindowOrg(), vpOrg = dc->GetViewportOrg();
    const CSize winExt = dc->GetWindowExt(), vpExt = dc->GetViewportExt();
    const int L = shell->GetAddBlankLen();
    // Millimetres become tenths of a millimetre, the unit of the page sizes. W and H start as the
    // full paper, Wp and Hp as what the margins leave of it.
    const int m = addBlank ? L * 10 : 0;
    const int hs = dc->GetDeviceCaps(HORZSIZE), vs = dc->GetDeviceCaps(VERTSIZE);
    int W = hs * 10, H = vs * 10;
    const int Wp = W - 2 * m, Hp = H - 2 * m;
    if (fit) {
        CSize page;
        GetPageSize(&page);
        // With fit, the page and its offsets replace the paper as the size to be scaled. A page
        // 2000 wide with its origin at -50 gives 2100.
        W = page.cx - 2 * winOrg.x;
        H = page.cy - 2 * winOrg.y;
    }
    // A margin wider than the paper, or a page no larger than its offsets,
    // leaves nothing to scale into: the page is printed as it stands.
    if (hs > 0 && vs > 0 && W > 0 && H > 0 && Wp > 0 && Hp > 0) {
        // For a 20 mm margin on paper 210 mm wide without fit, m is 200, W 2100 and Wp 1700. The
        // corner term is 400 / 210 = 1 and dx is 1 + 247 = 248, which at the scale 1700 / 2100
        // comes to about 200 again, the margin asked for. The 64-bit products keep large printer
        // extents from overflowing.
        const int cornerX = addBlank ? L * L / hs : 0, cornerY = addBlank ? L * L / vs : 0;
        const int dx = cornerX + int(int64_t(W) * m / Wp), dy = cornerY + int(int64_t(H) * m / Hp);
        dc->SetWindowOrg(winOrg.x - dx, winOrg.y - dy);
        dc->SetViewportExt(int(int64_t(vpExt.cx) * Wp / W) - cornerX, int(int64_t(vpExt.cy) * Hp / H) - cornerY);
    }
    draw();
    // The mode goes first because setting it can reset the extents, and the window extent precedes
    // the viewport extent, as isotropic mapping requires.
    dc->SetMapMode(mode);
    dc->SetWindowExt(winExt);
    dc->SetViewportExt(vpExt);
    dc->SetWindowOrg(winOrg);
    dc->SetViewportOrg(vpOrg);
    m_viewport.m_zoom = zoom;
}

// The current page is remembered only once the document has started, so a cancelled dialog or a
// failed start leaves it untouched. From there on both outcomes pass through OnEndPrinting.
BOOL kvoView::DoPrint(QPrinter* printer)
{
    if (!printer || !GetCanvas())
        return FALSE;
    kvoPrintInfo info;
    if (!OnPreparePrinting(&info))
        return FALSE;
    CDC dc;
    if (!dc.CreateForPrinter(printer) || dc.StartDoc("brinkelt") <= 0)
        return FALSE;
    OnBeginPrinting(&dc, &info);
    BOOL ok = TRUE;
    // The flag is tested before every page, so clearing it ends the job early but still as a
    // complete document. A page that fails to start aborts the job instead.
    for (UINT page = info.m_nFromPage; page <= info.m_nToPage && info.m_bContinuePrinting; ++page) {
        info.m_nCurPage = page;
        if (dc.StartPage() <= 0) {
            ok = FALSE;
            break;
        }
        OnPrepareDC(&dc, &info);
        OnPrint(&dc, &info);
        dc.EndPage();
    }
    OnEndPrinting(&dc, &info);
    if (ok)
        dc.EndDoc();
    else
        dc.AbortDoc();
    Redraw();
    return ok;
}

void kvoView::OnFilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    DoPrint(&printer);
}

// Null goes back to the default capabilities. The value is read when a preview opens.
void kvoView::SetPreviewPrinter(const DeviceCaps* caps)
{
    if (caps)
        m_previewPrinter = *caps;
    else
        m_previewPrinter.reset();
}

// A non-null m_pPreview means a preview is open, and a second request is ignored.
void kvoView::OnFilePrintPreview()
{
    if (m_pPreview)
        return;
    auto info = std::make_unique<kvoPrintInfo>();
    info->m_bPreview = TRUE;
    if (!GetCanvas() || !OnPreparePrinting(info.get())) {
        AfxMessageBox("コマンドを実行できませんでした。"_sj);
        return;
    }
    // Must run before info is moved into the preview below.
    OnBeginPrinting(nullptr, info.get());
    kvoFrameWnd* frame = kvoFrameWnd::FrameOf(this);
    // In a frame the preview takes this view's place; without one it becomes a sibling of the same
    // size.
    m_pPreview = new kvoPreviewView(this, m_previewPrinter ? *m_previewPrinter : kvoPreviewPrinterCaps(),
                                    std::move(info), frame ? nullptr : parentWidget());
    if (frame) {
        frame->SetView(m_pPreview);
        hide();
    } else {
        m_pPreview->resize(size());
    }
    m_pPreview->show();
    m_pPreview->SetZoomState(0, QPoint(0, 0));
}

void kvoView::OnEndPrintPreview()
{
    if (!m_pPreview)
        return;
    // The member is cleared first, so a nested call returns at once. The print info comes from the
    // preview, so OnEndPrinting runs before the preview is given up.
    kvoPreviewView* preview = m_pPreview;
    m_pPreview = nullptr;
    OnEndPrinting(nullptr, preview->GetPrintInfo());
    if (kvoFrameWnd* frame = kvoFrameWnd::FrameOf(preview)) {
        frame->SetView(this);
        show();
    }
    preview->hide();
    // Deferred deletion lets a call that came from the preview itself finish first.
    preview->deleteLater();
    Redraw();
}
