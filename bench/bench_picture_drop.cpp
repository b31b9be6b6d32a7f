// Times a drop of twenty 6,000 x 4,000 JPEG photographs onto the editing
// view of a fresh document, from the drop to the last picture painted,
// median of 5 after a warm one, beside djpeg decoding the same files one
// after another (what decoding them costs at the least).
//   bench_picture_drop [FOLDER]   (the photographs are made there once)

#include "BenchPhotos.h"
#include "BenchSupport.h"

#include "app/qelView.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "platform/gdi/DeviceCaps.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPhotos = 20;
constexpr int kRounds = 5;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);

    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    std::printf("making %d photographs of %d x %d in %s\n", kPhotos, kWidth, kHeight, qPrintable(folder));
    const QStringList paths =
        MakeBenchPhotos(folder, "photo", 2, kPhotos, kPhotos, [](int) { return QSize(kWidth, kHeight); });
    if (paths.isEmpty())
        return 1;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    const double djpegSeconds = DjpegSeconds(paths);
    if (djpegSeconds < 0)
        return 1;

    std::vector<double> drops, paints;
    bool allDropped = true;
    for (int round = 0; round < kRounds + 1; ++round) {
        qelView view;
        view.resize(1280, 900);
        view.show();
        kvoDocument doc;
        doc.OnNewDocument();
        const RECT a4{0, 0, 2100, 2970};
        doc.GetCanvas()->GetCurrentPage()->SetPaperRect(&a4);
        view.OnInitialUpdate(&doc);
        view.GetClientImage();

        QMimeData data;
        data.setUrls(urls);
        const CPoint at(view.viewport()->width() / 2, view.viewport()->height() / 2);
        const auto t = std::chrono::steady_clock::now();
        view.OnDragEnter(&data, at);
        view.OnDragOver(&data, at);
        const BOOL dropped = view.OnDrop(&data, at);
        const double dropSeconds = Seconds(t);
        view.GetClientImage();
        const double paintedSeconds = Seconds(t);
        allDropped = allDropped && dropped && doc.GetCanvas()->GetCurrentPage()->GetChildCount() == kPhotos;
        view.SetDocument(nullptr);
        if (round == 0)
            continue;
        drops.push_back(dropSeconds);
        paints.push_back(paintedSeconds);
    }
    std::printf("%-40s %10s\n", "", "seconds");
    std::printf("%-40s %10.2f\n", "djpeg, the 20 files one by one", djpegSeconds);
    std::printf("%-40s %10.2f\n", "drop, pictures inserted (median)", Median(drops));
    std::printf("%-40s %10.2f\n", "drop, last picture painted (median)", Median(paints));
    std::printf("%d pictures on the page in every round: %s; %d rounds, load average %.1f\n", kPhotos,
                allDropped ? "yes" : "no", kRounds, LoadAverage());
    return allDropped ? 0 : 1;
}
