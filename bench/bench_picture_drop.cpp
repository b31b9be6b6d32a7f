// Times a drop of twenty 6,000 x 4,000 JPEG photographs onto the editing
// view of a fresh document, from the drop to the last picture painted,
// median of 5 after a warm one, beside djpeg decoding the same files one
// after another (what decoding them costs at the least).
//   bench_picture_drop [FOLDER]   (the photographs are made there once)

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

// A photograph-like picture (gradients and detail, so that it does not
// compress to nothing), different for every index.
bool MakePhoto(const QString& path, int index)
{
    if (QFileInfo::exists(path))
        return true;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = qRgb((x * 255 / kWidth + index * 11) & 255, (y * 255 / kHeight) & 255,
                           ((x ^ y) * 7 + index) & 255);
    }
    QPainter p(&image);
    p.setFont(QFont("Sans", 400));
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(index + 1));
    p.end();
    return image.save(path, "JPEG", 90);
}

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
    QDir().mkpath(folder);
    QList<QUrl> urls;
    QStringList paths;
    std::printf("making %d photographs of %d x %d in %s\n", kPhotos, kWidth, kHeight, qPrintable(folder));
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = QDir(folder).filePath(QString("photo%1.jpg").arg(i + 1, 2, 10, QChar('0')));
        if (!MakePhoto(path, i)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
        urls << QUrl::fromLocalFile(path);
    }

    // djpeg over the same files, one process after another.
    auto t = std::chrono::steady_clock::now();
    for (const QString& path : paths) {
        QProcess djpeg;
        djpeg.setStandardOutputFile(QProcess::nullDevice());
        djpeg.start("djpeg", {path});
        if (!djpeg.waitForFinished(120000) || djpeg.exitCode() != 0) {
            std::fprintf(stderr, "djpeg failed on %s\n", qPrintable(path));
            return 1;
        }
    }
    const double djpegSeconds = Seconds(t);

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
        t = std::chrono::steady_clock::now();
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
