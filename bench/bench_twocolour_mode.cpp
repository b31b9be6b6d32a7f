// Times the two-colour output mode on a ten-page A4 document of 2,000
// generated objects: entering the mode, stepping through the ten pages on
// the page bar, and printing one separated page at 300 dpi, beside the
// normal print of that page and the bare separation of a 300-dpi page image.

#include "BenchMainWindow.h"

#include "app/CdlgTwoColorBars.h"
#include "drawing/model/kvoCanvas.h"
#include "output/CTwoColorSeparator.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/print/PrintDevices.h"
#include "platform/system/Registry.h"

#include <QApplication>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

void Report(const char* what, double seconds, int rounds)
{
    std::printf("%-48s %9.1f ms\n", what, seconds * 1000.0 / rounds);
}

// One page printed into a PDF file through the view, as the print command does.
double PrintOnePage(qelView* view, const QString& file, int page)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    CDC dc;
    if (!dc.CreateForPrinter(&printer) || dc.StartDoc("bench") <= 0)
        return 0;
    kvoPrintInfo info;
    info.m_nFromPage = info.m_nToPage = info.m_nCurPage = UINT(page);
    const auto t = std::chrono::steady_clock::now();
    dc.StartPage();
    view->OnPrepareDC(&dc, &info);
    view->OnPrint(&dc, &info);
    dc.EndPage();
    dc.EndDoc();
    return Seconds(t);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!PrepareBenchRoot(dir))
        return 1;
    QApplication qapp(argc, argv);
    qelApp app;
    qelMainFrame* frame = OpenMainFrame(app);
    if (!frame)
        return 1;
    // The page images come through the EPS device.
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, CString(kDevicesKey) + "\\" + kEpsPrinterName, KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS) {
        DWORD on = 1;
        RegSetValueEx(key, "Installed", REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
        RegCloseKey(key);
    }
    const int made = ShowGeneratedPages(frame, 2000, 10);
    qelDocument* doc = frame->GetAppDocument();
    qelView* view = frame->GetPageView();

    auto t = std::chrono::steady_clock::now();
    frame->OnCommand(33042);
    QApplication::processEvents();
    Report("enter the mode (page 1 separated)", Seconds(t), 1);
    if (!frame->GetStencilView())
        return 1;

    const int steps = doc->GetCanvas()->GetPageCount() - 1;
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        frame->GetStencilPageBar()->NextPage();
        QApplication::processEvents();
    }
    Report("next page on the page bar, with repaint", Seconds(t), std::max(1, steps));

    view->SetSeparationValues(2, 1, 1);
    Report("print one page separated at 300 dpi", PrintOnePage(view, dir.filePath("separated.pdf"), 5), 1);

    // The bare separation of the same page's 300-dpi image.
    std::unique_ptr<CBitmap> image(view->RenderPageDib(4, 300));
    if (image) {
        CTwoColorSeparator engine;
        engine.m_nOutput = 2;
        t = std::chrono::steady_clock::now();
        engine.SetPageImage(image.release());
        engine.MakePreviewBitmap();
        Report("bare separation of a 300-dpi A4 page", Seconds(t), 1);
    }

    frame->OnCommand(33042);
    Report("normal print of that page", PrintOnePage(view, dir.filePath("normal.pdf"), 5), 1);
    std::printf("%d objects on %d pages\n", made, doc->GetCanvas()->GetPageCount());
    doc->SetModifiedFlag(FALSE);
    return 0;
}
