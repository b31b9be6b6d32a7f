// The view's exports of a generated A4 page of 2,000 mixed objects: a JPEG
// and a bitmap at 300 dpi, the PDF and the EPS file (its dialog answered
// with its defaults), each the median of five runs after a warm one, with
// the highest peak memory a run took (the process's peak is reset before
// each). `bench_export [DIR [NAME]]`: DIR gets a copy of each file written,
// to compare with ones written before a change (an empty DIR, none); NAME
// (JPG, BMP, PDF or EPS) runs that export alone, in a process that made no
// other.

#include "BenchSupport.h"
#include "FlyerPage.h"

#include "app/qelSaveImgSelDPI.h"
#include "app/qelTiffModule.h"
#include "app/qelView.h"
#include "controls/CFolderFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void ResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Settings and the EPS device's output go to a folder of the benchmark's own.
    QTemporaryDir root;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetScreenMetrics(ScreenMetrics{});
    if (!LoadTiffLibrary()) {
        std::printf("no TIFF module beside the benchmark\n");
        return 1;
    }
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
    QWidget top;
    top.resize(1280, 900);
    qelView* view = nullptr;
    auto* frame = new CFolderFrame;
    frame->Create(&top, [&view](QWidget* f) { return view = new qelView(f); }, 0, 1);
    frame->resize(1280, 900);
    top.show();
    kvoDocument doc;
    doc.Initialize();
    flyer::MakeA4Flyer(doc);
    view->OnInitialUpdate(&doc);

    QString target;
    SetFileDialogHook([&target](const FileDialogCall&, CString& chosen) {
        chosen = FromQString(target);
        return true;
    });
    qelSaveImgSelDPI::SetPresenter([&target](qelSaveImgSelDPI& d) {
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        d.ModeButtons()->button(1)->click(); // 300 dpi
        d.selectFile(target);
        d.accept();
        return IDOK;
    });
    qelView::SetEpsDialogRunner([](EpsDialogValues&) { return IDOK; });
    int failures = 0;
    SetMessageBoxHook([&failures](const MessageBoxCall&) {
        ++failures;
        return IDOK;
    });

    const struct {
        const char* what;
        const char* file;
        std::function<void()> run;
    } exports[] = {
        {"JPEG at 300 dpi", "page.JPG", [&] { view->OnSaveAsImage(); }},
        {"bitmap at 300 dpi", "page.BMP", [&] { view->OnSaveAsImage(); }},
        {"PDF (600 dpi page)", "page.PDF", [&] { view->OnExportPdf(); }},
        {"EPS with crop marks", "page.EPS", [&] { view->OnExportEps(); }},
    };
    constexpr int kRounds = 5;
    std::printf("A4 page of 2,000 generated objects, median of %d runs after a warm one; load %.1f\n", kRounds,
                LoadAverage());
    std::printf("  %-22s %9s %12s %14s\n", "export", "seconds", "peak MiB", "bytes written");
    for (const auto& e : exports) {
        if (argc > 2 && !QString(e.file).endsWith(QString::fromLocal8Bit(argv[2]), Qt::CaseInsensitive))
            continue;
        target = root.filePath(e.file);
        const int before = failures;
        std::vector<double> seconds;
        double peak = 0;
        for (int i = 0; i <= kRounds; ++i) {
            ResetPeak();
            const auto t = std::chrono::steady_clock::now();
            e.run();
            if (i == 0)
                continue; // warm
            seconds.push_back(Seconds(t));
            peak = std::max(peak, OwnPeakMiB());
        }
        const QFileInfo written(target);
        if (argc > 1 && *argv[1]) {
            QFile::remove(QDir(QString::fromLocal8Bit(argv[1])).filePath(e.file));
            QFile::copy(target, QDir(QString::fromLocal8Bit(argv[1])).filePath(e.file));
        }
        std::printf("  %-22s %9.2f %12.1f %14lld%s\n", e.what, Median(seconds), peak,
                    written.exists() ? (long long)written.size() : 0LL,
                    failures != before || !written.exists() ? "  FAILED" : "");
    }
    std::printf("load %.1f\n", LoadAverage());
    view->SetDocument(nullptr);
    return 0;
}
