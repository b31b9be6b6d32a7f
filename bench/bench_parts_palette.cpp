// Times the product-parts palette on a "商品画像" folder of 200 product
// JPEGs of 2 to 5 megapixels, median of 5 bars made afresh: the bar shown,
// the folder listed (every tile drawn), and the longest time the window
// did not answer meanwhile (the bar's own making included), beside `djpeg`
// decoding the same files one after another at full size. The window
// answers unless its thread works or waits: Qt paints large areas with the
// help of its global thread pool, so whatever fills that pool holds the
// paint.
//   bench_parts_palette [COMMONDATA]   (the pictures are made there once)

#include "BarBenchSupport.h"
#include "BenchPhotos.h"
#include "BenchSupport.h"

#include "app/qelApp.h"
#include "app/qelPartsToolBar.h"
#include "drawing/view/kvoShapeTool.h"
#include "platform/system/FileSystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPictures = 200;
// Pictures of their own; the rest are copies under other names.
constexpr int kDistinct = 8;
// 2 to 5 megapixels.
const QSize kSizes[kDistinct] = {{1800, 1200}, {2000, 1500}, {2400, 1600}, {2560, 1440},
                                 {2200, 2200}, {2500, 1875}, {2880, 1620}, {1600, 1250}};

constexpr int kRounds = 5;


} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QTemporaryDir temporary;
    const QString common = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString folder = QDir(common).filePath(QString::fromUtf8("商品画像"));
    std::printf("making %d product pictures of 2-5 megapixels in %s\n", kPictures, qPrintable(folder));
    const QStringList paths =
        MakeBenchPhotos(folder, "item", 3, kPictures, kDistinct, [](int i) { return kSizes[i % kDistinct]; });
    if (paths.isEmpty())
        return 1;
    const double djpegSeconds = DjpegSeconds(paths);
    if (djpegSeconds < 0)
        return 1;

    qelApp app;
    app.m_strCommonDataFolder = FromQString(common) + "/";
    RegisterPictureToolBars();
    BarBench bench;
    std::vector<double> shown, listed, stalls, busyStalls;
    int tiles = 0;
    for (int round = 0; round < 2 * (kRounds + 1); ++round) {
        // The window's answer. A user's window sleeps until something comes
        // (a key, the mouse, a paint): a 1 ms timer wakes it as such events
        // would, and the longest gap between two firings is the longest
        // freeze. Every other round a zero timer keeps the window's thread
        // busy all the time instead, which the scheduler then treats as
        // any thread that computes without end.
        const bool busy = round % 2 == 1;
        auto last = std::chrono::steady_clock::now();
        double longest = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(busy ? 0 : 1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, Seconds(last));
            last = std::chrono::steady_clock::now();
        });
        beat.start();
        const auto t = std::chrono::steady_clock::now();
        last = t;
        bench.view.SetCurrentTool(new kvoPartsTool(&bench.view));
        bench.owner->ShowBar(bench.owner->GetCurrentBar(), FALSE);
        const double barShown = Seconds(t);
        longest = std::max(longest, Seconds(last));
        last = std::chrono::steady_clock::now();
        auto* bar = dynamic_cast<qelPartsToolBar*>(bench.owner->GetCurrentBar());
        while (bar && bar->IsListing())
            QApplication::processEvents(busy ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        const double allListed = Seconds(t);
        longest = std::max(longest, Seconds(last));
        beat.stop();
        tiles = bar ? bar->GetPreview()->GetItemCount() : 0;
        bench.view.SetCurrentTool(new kvoSelectTool(&bench.view));
        bench.owner->ShowBar(bench.owner->GetCurrentBar(), FALSE);
        QApplication::processEvents();
        if (round < 2)
            continue;  // warm-up: the files come into the page cache
        if (busy) {
            busyStalls.push_back(longest);
            continue;
        }
        shown.push_back(barShown);
        listed.push_back(allListed);
        stalls.push_back(longest);
    }
    std::printf("%-48s %10s\n", "", "seconds");
    std::printf("%-48s %10.2f\n", "djpeg, the 200 files one by one", djpegSeconds);
    std::printf("%-48s %10.3f\n", "parts palette shown (median)", Median(shown));
    std::printf("%-48s %10.3f\n", "its folder listed, every tile drawn (median)", Median(listed));
    std::printf("%-48s %10.3f\n", "longest time the window did not answer (median)", Median(stalls));
    std::printf("%-48s %10.3f\n", "the same, its thread kept busy (median)", Median(busyStalls));
    std::printf("%d tiles, %d rounds, load average %.1f\n", tiles, kRounds, LoadAverage());
    return tiles == kPictures ? 0 : 1;
}
