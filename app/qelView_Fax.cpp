// Sending the flyer as a fax through the fax device: the dialog, waking the
// fax product's master window, and one fax sheet per page on the paper the
// page's size asks for.

#include "app/qelView.h"

#include "app/CTRONVEXDlg.h"
#include "controls/CFolderFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoPaper.h"
#include "output/FaxPrinter.h"
#include "platform/image/CBaseImage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "drawing/model/kvoShellServices.h"

#include <QThread>

#include <cstdio>

namespace {

// Fax papers (bits of the fax device) by page paper, in the order of the
// paper table; 0 x 0 mm draws at true size.
const FaxSheet kFaxSheets[12] = {
    {0x4, 1, 420, 594},  {0x4, 2, 594, 420}, {0x4, 1, 0, 0},  {0x4, 2, 0, 0},
    {0x1, 1, 0, 0},      {0x1, 2, 0, 0},     {0x2, 1, 364, 515}, {0x2, 2, 515, 364},
    {0x2, 1, 0, 0},      {0x2, 2, 0, 0},     {0x10, 1, 0, 0}, {0x10, 2, 0, 0},
};

// Indexed by the driver index, which WakeFaxMaster checks against 0 to 3. A change in the order or
// number of these names has to go together with that check.
const char* const kMasterClasses[4] = {"CLS_MASTER_ofTXO", "CLS_MASTER_ofTX14", "CLS_MASTER_ofTX15",
                                       "CLS_MASTER_ofTX16"};
constexpr UINT kMasterWake = 0x8F02;
constexpr UINT kMasterReady = 0x8F04;

qelView::FaxMasterLink g_masterLink;
qelView::FaxSleep g_sleep;

} // namespace

// FindExportPaper gives the index into kFaxSheets, so both tables must keep the same order. A size
// it does not find stays on the previous sheet's paper and orientation but drops the millimetres:
// after {0x4, 1, 420, 594} an unlisted page gives {0x4, 1, 0, 0}.
FaxSheet FaxSheetFor(CSize pageSize, const FaxSheet& previous)
{
    const int i = FindExportPaper(pageSize);
    if (i >= 0)
        return kFaxSheets[i];
    return FaxSheet{previous.paper, previous.orientation, 0, 0};
}

// The number travels inside the job name: "123" gives FAXP{123}. Without a number the job gets a
// fixed title.
CString FaxJobName(const CString& number)
{
    if (number.IsEmpty())
        return CString("Tolbreck Brinkelt 3");
    return CString("FAXP{") + number + "}";
}

// Returns the former link so that a caller can put it back afterwards. With an empty link
// WakeFaxMaster returns at once.
qelView::FaxMasterLink qelView::SetFaxMasterLink(FaxMasterLink link)
{
    FaxMasterLink old = std::move(g_masterLink);
    g_masterLink = std::move(link);
    return old;
}

// Swaps like SetFaxMasterLink. With an empty function the wait between retries falls back to
// QThread::msleep.
qelView::FaxSleep qelView::SetFaxSleep(FaxSleep sleep)
{
    FaxSleep old = std::move(g_sleep);
    g_sleep = std::move(sleep);
    return old;
}

void qelView::MapFaxCommands()
{
    // The same id is the application's product-image extraction; the view
    // comes first on the route, so the menu's fax entry lands here.
    MapCommand(ID_SEND_FAX, [this](UINT) { OnSendFax(); });
}

// The logical size is in tenths of a millimetre, stretched over the device's full pixel area: a
// 420 x 594 sheet is drawn as 4200 x 5940 units. A null page draws the canvas instead.
void qelView::RenderFaxPage(CDC* dc, kvoCanvas* canvas, kvoPaper* page, int widthMm, int heightMm)
{
    if (!dc)
        return;
    // HORZSIZE and VERTSIZE are millimetres like the sheet table, so both sources share the factor
    // 10 below. Width and height fall back separately.
    const int w = widthMm > 0 ? widthMm : dc->GetDeviceCaps(HORZSIZE);
    const int h = heightMm > 0 ? heightMm : dc->GetDeviceCaps(VERTSIZE);
    RenderMapped(dc, page ? static_cast<kvoGraphicObject*>(page) : canvas, CSize(w * 10, h * 10),
                 CSize(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES)), 2, POINT{0, 0});
}

// Sends the wake message, then asks for readiness until the answer is not 0, with up to 15 retries
// a second apart. It blocks the caller meanwhile and reports no result, so the fax goes on even
// when the master did not answer.
void qelView::WakeFaxMaster(int driverIndex)
{
    if (!g_masterLink || driverIndex < 0 || driverIndex > 3)
        return;
    const char* windowClass = kMasterClasses[driverIndex];
    LRESULT answer = 0;
    // A failed first call ends the wake here, without the 15 seconds of waiting.
    if (!g_masterLink(windowClass, kMasterWake, &answer))
        return;
    g_masterLink(windowClass, kMasterReady, &answer);
    for (int retry = 0; answer == 0 && retry < 15; ++retry) {
        if (g_sleep)
            g_sleep(1000);
        else
            QThread::msleep(1000);
        answer = 0;
        if (!g_masterLink(windowClass, kMasterReady, &answer))
            break;
    }
}

void qelView::OnSendFax()
{
    kvoCanvas* canvas = GetCanvas();
    if (!GetParentFrame() || !canvas)
        return;
    const int count = std::max(1, canvas->GetPageCount());
    CTRONVEXDlg dialog(this);
    dialog.m_nPageCount = count;
    dialog.m_nRange = 0;
    dialog.m_nColor = 1;
    if (dialog.DoModal() != IDOK)
        return;

    CWaitCursor wait;
    WakeFaxMaster(dialog.m_nDriverIndex);
    // From here on the printer is open, so the exits below go through CloseFaxPrinter.
    FaxPrinterInfo* fax = OpenFaxPrinter(nullptr, nullptr);
    if (!fax)
        return;
    const CString jobName = FaxJobName(dialog.m_strNumber);
    CDC* dc = StartFaxPrintJob(fax, jobName, dialog.m_nColor, 0x1, kPortrait, nullptr);
    if (!dc) {
        CloseFaxPrinter(fax);
        return;
    }
    std::vector<kvoPaper*> pages;
    if (dialog.m_nRange == 1) {
        for (int i = 0; i < count; ++i)
            pages.push_back(canvas->GetPage(i));
    } else {
        pages.push_back(GetCurrentPage());
    }
    // Starting value for FaxSheetFor: a first page of unlisted size goes on paper 0x1 in portrait,
    // and a later one takes over the sheet before it.
    FaxSheet sheet{0x1, kPortrait, 0, 0};
    BOOL ok = TRUE;
    for (kvoPaper* page : pages) {
        if (!page)
            continue;
        sheet = FaxSheetFor(page->GetPaperSize(), sheet);
        // A page that cannot be started or ended stops the loop and turns the end of the job into
        // an abort.
        if (!StartFaxPage(fax, sheet.paper, sheet.orientation)) {
            ok = FALSE;
            break;
        }
        {
            // The image modes are not part of the dc, so they are set around this one page and put
            // back to 0 before anything else draws. The shell's print mode counts only while its
            // old image mode is 0.
            kvoShellServices* shell = GetShellServices();
            const int oldMode = shell ? shell->GetOldImageMode() : 0;
            FENNICK_SetDrawImageOLDMode(oldMode);
            FENNICK_SetDrawImagePrintMode(oldMode || !shell ? 0 : shell->GetPrintMode());
            // When only the current page is sent, the null page makes RenderFaxPage draw the
            // canvas. The page itself has then served just to choose the sheet.
            RenderFaxPage(dc, canvas, dialog.m_nRange == 1 ? page : nullptr, sheet.widthMm, sheet.heightMm);
            FENNICK_SetDrawImageOLDMode(0);
            FENNICK_SetDrawImagePrintMode(0);
        }
        if (!EndFaxPage(fax)) {
            ok = FALSE;
            break;
        }
    }
    if (ok)
        EndFaxPrintJob(fax);
    else
        AbortFaxPrintJob(fax);
    CloseFaxPrinter(fax);
}
