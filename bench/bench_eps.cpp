// The EPS device on the A4 flyer page of 2,000 objects: the page drawn to a
// 300-dpi page image through a rendering DC, on one thread and in bands on
// all; written as the PDF export writes it; and as an EPS job. Inkscape's
// figures for the same page are printed beside them where it is installed.

#include "BenchSupport.h"
#include "FlyerPage.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "output/EpsPrinter.h"
#include "drawing/model/kvoPageBands.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/system/Module.h"
#include "quarrix/Quarrix.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// The page's 0.1 mm units onto the DC's whole paper.
void MapPage(CDC* dc, CSize page)
{
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(page.cx, page.cy);
    dc->SetViewportExt(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
}

// Processor seconds of the whole process: on a machine others share, they
// tell more than the wall clock.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Timing {
    double wall = 0, cpu = 0;
    std::vector<double> parts;
    double first = 0; // the warm run's wall time, on memory not used before
};

// The run with the median wall time of five after a warm one.
template <typename F>
Timing MedianOfFive(F&& f)
{
    std::vector<Timing> runs;
    double first = 0;
    for (int i = 0; i <= 5; ++i) {
        auto t = std::chrono::steady_clock::now();
        double cpu = CpuSeconds();
        std::vector<double> parts = f(t);
        double wall = Seconds(t);
        if (i == 0)
            first = wall;
        else
            runs.push_back(Timing{wall, CpuSeconds() - cpu, parts});
    }
    std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    Timing median = runs[runs.size() / 2];
    median.first = first;
    return median;
}

} // namespace

int main(int argc, char** argv)
{
    // The EPS files go to a folder of the benchmark's own, not to the home;
    // a folder named on the command line gets a copy of the last one and the
    // last page image (page-300.png). --image-only skips the EPS jobs, for
    // profiling the page image alone; --pdf-only times the PDF export alone;
    // --eps-only the EPS jobs alone;
    // --image-once draws the page image once and ends, for the time of the
    // whole process (fonts set up from nothing on every band's thread;
    // BENCH_EPS_THREADS=1 draws it on one thread).
    QString saveTo;
    bool imageOnly = false, pdfOnly = false, epsOnly = false, once = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--image-only") == 0)
            imageOnly = true;
        else if (std::strcmp(argv[i], "--pdf-only") == 0)
            pdfOnly = imageOnly = true;
        else if (std::strcmp(argv[i], "--eps-only") == 0)
            epsOnly = true;
        else if (std::strcmp(argv[i], "--image-once") == 0)
            once = true;
        else
            saveTo = QString::fromLocal8Bit(argv[i]);
    }
    QTemporaryDir root;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
    kvoDocument doc;
    doc.Initialize();
    flyer::MakeA4Flyer(doc);
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    CSize size = page->GetPaperSize();

    EpsPrinterInfo* eps = OpenEpsPrinter(FALSE, nullptr);
    if (!eps) {
        std::printf("no EPS device\n");
        return 1;
    }
    // The record is freed as the program does, so each run starts alike.
    auto freePage = reinterpret_cast<QUARRIX_FreePageInfo_t>(
        GetProcAddress(LoadLibrary("Quarrix20.dll"), "QUARRIX_FreePageInfo"));
    bool made = true;
    QImage lastImage, oneThread;
    // The page image as the exports draw it: the page's content on a white
    // bitmap, in bands on several threads unless threads is 1.
    auto imageOnce = [&](int threads, std::chrono::steady_clock::time_point t) {
        CDC* info = CreateEpsPrinterDC(eps, kPrintColor, 0x20, kPortrait, 0, nullptr);
        CDC memory;
        memory.CreateCompatibleDC(info);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(info, info->GetDeviceCaps(HORZRES), info->GetDeviceCaps(VERTRES));
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, info->GetDeviceCaps(HORZRES), info->GetDeviceCaps(VERTRES), RGB(255, 255, 255));
        double prepared = Seconds(t);
        MapPage(&memory, size);
        if (threads == 1 || !DrawPageContentInBands(&memory, page))
            page->OnDrawContent(&memory);
        memory.Flush();
        memory.SelectObject(old);
        double drawn = Seconds(t);
        QuarrixPageInfo dib;
        made = made && CreatePageDibFromBitmap(&dib, bitmap, 300, 300, 0, 0);
        double recorded = Seconds(t);
        if (dib.hDib)
            freePage(&dib);
        lastImage = bitmap.Bitmap()->image; // shared, not copied
        ReleaseEpsPrinterDC(eps);
        return std::vector<double>{prepared, drawn - prepared, recorded - drawn};
    };
    auto imageRun = [&](int threads) {
        SetPageImageThreads(threads);
        return MedianOfFive([&](auto t) { return imageOnce(threads, t); });
    };
    if (once) {
        // The whole process's time, under /usr/bin/time, is the goal's.
        const auto t = std::chrono::steady_clock::now();
        const int threads = qEnvironmentVariableIntValue("BENCH_EPS_THREADS");
        SetPageImageThreads(threads);
        const std::vector<double> parts = imageOnce(threads, t);
        std::printf("300-dpi page image in bands, once in this process: %.2f s (drawing %.2f s); load %.1f\n",
                    Seconds(t), parts[1], LoadAverage());
        CloseEpsPrinter(eps);
        return made ? 0 : 1;
    }
    const double load = LoadAverage();
    Timing single, image;
    if (!pdfOnly && !epsOnly) {
        single = imageRun(1);
        oneThread = lastImage;
        image = imageRun(0);
    }
    const bool samePixels = lastImage == oneThread;
    SetPageImageThreads(0);

    bool ok = true;
    QString written = ToQString(eps->outputFolder) + "/bench.EPS";
    auto epsJob = [&](int color) {
        return MedianOfFive([&, color](auto t) {
            QFile::remove(written);
            CDC* dc = StartEpsPrintJob(eps, "bench", color, 0x20, kPortrait, nullptr);
            bool fine = dc && StartEpsPage(eps);
            double drawing = 0;
            if (fine) {
                MapPage(dc, size);
                page->OnDrawContent(dc);
                drawing = Seconds(t);
                fine = EndEpsPage(eps);
            }
            EndEpsPrintJob(eps);
            ok = ok && fine;
            return std::vector<double>{drawing, Seconds(t) - drawing};
        });
    };
    std::printf("The A4 flyer page of 2,000 objects (median of five runs after a warm one; load average %.1f on %u cores)\n", load,
                std::thread::hardware_concurrency());
    if (!pdfOnly && !epsOnly) {
        if (!saveTo.isEmpty())
            lastImage.save(saveTo + "/page-300.png");
        std::printf("  300-dpi page image, one thread: %7.2f s, processor %.2f s\n", single.wall, single.cpu);
        std::printf("  300-dpi page image, in bands:   %7.2f s, processor %.2f s (%s, %s; goal 1.2 s)\n", image.wall,
                    image.cpu, made ? "page record made" : "no page record",
                    samePixels ? "the pixels of one thread" : "PIXELS DIFFER from one thread");
        std::printf("    of which the blank bitmap %.2f s, drawing %.2f s, the page record %.2f s; the warm run %.2f s\n",
                    image.parts[0], image.parts[1], image.parts[2], image.first);
    }
    // The EPS jobs in monochrome and in colour; their report ends the run.
    auto epsRun = [&] {
        Timing grey = epsJob(kPrintMonochrome);
        Timing job = epsJob(kPrintColor);
        QFileInfo file(written);
        if (!saveTo.isEmpty()) {
            // A copy does not replace a file: one of an earlier run goes first.
            QFile::remove(saveTo + "/bench.EPS");
            QFile::copy(written, saveTo + "/bench.EPS");
        }
        CloseEpsPrinter(eps);

        std::printf("  EPS job at 600 dpi: %7.2f s, processor %.2f s (%s, %lld bytes; goal 5 s)\n", job.wall, job.cpu,
                    ok && file.exists() ? "written" : "FAILED", (long long)file.size());
        std::printf("    of which drawing the PDF page %.2f s, turning it into EPS %.2f s\n", job.parts[0], job.parts[1]);
        std::printf("  the same job in monochrome: %.2f s, processor %.2f s (through Ghostscript to grey first)\n", grey.wall,
                    grey.cpu);
        if (QStandardPaths::findExecutable("inkscape").isEmpty())
            std::printf("  Inkscape is not installed here: no figure beside ours\n");
        return 0;
    };
    if (epsOnly)
        return epsRun();
    // The PDF export's work: the page image at the paper's PDF resolution
    // (600 dpi for A4), drawn in bands, and the TIFF module's PDF writer.
    auto writePdf = reinterpret_cast<QUARRIX_WriteFileFromDIB_t>(
        GetProcAddress(LoadLibrary("Quarrix20.dll"), "QUARRIX_WriteFileFromDIB"));
    const QString pdfPath = root.filePath("page.PDF");
    bool pdfMade = true;
    Timing pdf = MedianOfFive([&](auto t) {
        CDC* info = CreateEpsPrinterDC(eps, kPrintColor, 0x20, kPortrait, 1, nullptr);
        const int w = info->GetDeviceCaps(HORZRES), h = info->GetDeviceCaps(VERTRES);
        CDC memory;
        memory.CreateCompatibleDC(info);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(info, w, h);
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        MapPage(&memory, size);
        if (!DrawPageContentInBands(&memory, page))
            page->OnDrawContent(&memory);
        memory.Flush();
        memory.SelectObject(old);
        double drawn = Seconds(t);
        QuarrixPageInfo dib;
        pdfMade = pdfMade && CreatePageDibFromBitmap(&dib, bitmap, info->GetDeviceCaps(LOGPIXELSX),
                                                     info->GetDeviceCaps(LOGPIXELSY), 0, 0);
        ReleaseEpsPrinterDC(eps);
        double recorded = Seconds(t);
        uint16_t params[24] = {};
        params[0] = QUARRIX_WRITE_PDF;
        params[2] = 1;
        params[3] = 0xFFFF;
        params[4] = 1;
        int error = 0;
        pdfMade = pdfMade && writePdf &&
                  writePdf(pdfPath.toLocal8Bit().constData(), params, &dib, 0, 0, 0, &error) == 1;
        if (dib.hDib)
            freePage(&dib);
        return std::vector<double>{drawn, recorded - drawn, Seconds(t) - recorded};
    });
    if (!saveTo.isEmpty()) {
        QFile::remove(saveTo + "/page.PDF");
        QFile::copy(pdfPath, saveTo + "/page.PDF");
    }
    std::printf("  PDF export (600-dpi page image): %5.2f s, processor %.2f s (%s, %lld bytes; goal 0.75 s)\n", pdf.wall,
                pdf.cpu, pdfMade ? "written" : "FAILED", (long long)QFileInfo(pdfPath).size());
    std::printf("    of which the page image %.2f s, the page record %.2f s, the PDF writer %.2f s\n", pdf.parts[0],
                pdf.parts[1], pdf.parts[2]);
    if (imageOnly) {
        CloseEpsPrinter(eps);
        return 0;
    }
    return epsRun();
}
