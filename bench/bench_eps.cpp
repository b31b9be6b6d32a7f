// The EPS device on a generated A4 page of 2,000 mixed objects: rendered to
// a 300-dpi page image through a rendering DC, and written as an EPS job.
// Inkscape takes about 2.6 s for a 300-dpi PNG of such a page here and about
// 25 s for an EPS; the goals are three and five times faster.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "output/EpsPrinter.h"
#include "platform/gdi/DeviceCaps.h"
#include "quarrix/Quarrix.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The page's 0.1 mm units onto the DC's whole paper.
void MapPage(CDC* dc, CSize page)
{
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(page.cx, page.cy);
    dc->SetViewportExt(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
}

} // namespace

int main(int argc, char** argv)
{
    // The EPS files go to a folder of the benchmark's own, not to the home.
    QTemporaryDir root;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
    kvoDocument doc;
    doc.Initialize();
    kzb::Generate(doc, {2000, 1, 1});
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    CSize size = doc.GetCanvas()->GetPageSize();

    EpsPrinterInfo* eps = OpenEpsPrinter(FALSE, nullptr);
    if (!eps) {
        std::printf("no EPS device\n");
        return 1;
    }
    auto t = std::chrono::steady_clock::now();
    CDC* info = CreateEpsPrinterDC(eps, kPrintColor, 0x20, kPortrait, 0, nullptr);
    CDC memory;
    memory.CreateCompatibleDC(info);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(info, info->GetDeviceCaps(HORZRES), info->GetDeviceCaps(VERTRES));
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, info->GetDeviceCaps(HORZRES), info->GetDeviceCaps(VERTRES), RGB(255, 255, 255));
    MapPage(&memory, size);
    page->OnDraw(&memory);
    memory.Flush();
    memory.SelectObject(old);
    QuarrixPageInfo dib;
    int made = CreatePageDibFromBitmap(&dib, bitmap, 300, 300, 0, 0);
    double image = Seconds(t);
    ReleaseEpsPrinterDC(eps);

    t = std::chrono::steady_clock::now();
    CDC* job = StartEpsPrintJob(eps, "bench", kPrintColor, 0x20, kPortrait, nullptr);
    bool ok = job && StartEpsPage(eps);
    double drawing = 0;
    if (ok) {
        MapPage(job, size);
        page->OnDraw(job);
        drawing = Seconds(t);
        ok = EndEpsPage(eps);
    }
    EndEpsPrintJob(eps);
    double epsTime = Seconds(t);
    QFileInfo file(ToQString(eps->outputFolder) + "/bench.EPS");
    CloseEpsPrinter(eps);

    std::printf("A4 page of 2,000 generated objects\n");
    std::printf("  300-dpi page image: %7.2f s (%s; Inkscape about 2.6 s, goal under 0.87 s)\n", image,
                made ? "page record made" : "no page record");
    std::printf("  EPS job at 600 dpi: %7.2f s (%s, %lld bytes; Inkscape about 25 s, goal under 5 s)\n", epsTime,
                ok && file.exists() ? "written" : "FAILED", (long long)file.size());
    std::printf("    of which drawing the PDF page %.2f s, turning it into EPS %.2f s\n", drawing, epsTime - drawing);
    return 0;
}
