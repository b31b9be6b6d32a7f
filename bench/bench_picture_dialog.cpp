// Times the picture-file dialog "画像ファイルを開く" on a folder of 500
// JPEG photographs of 3,000 x 2,000: from opening the folder to the first
// row of thumbnails painted, then scrolling row by row to the end with
// every row painted, beside `djpeg -scale 1/8` of the same files one after
// another (what the smallest decoding of them costs at the least).
//   bench_picture_dialog [FOLDER]   (the photographs are made there once)

#include "BenchPhotos.h"

#include "controls/CExtFileDialog.h"
#include "controls/COwnerDrawListBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kPhotos = 500;
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
// Photographs of their own; the rest are copies of them under other names.
constexpr int kDistinct = 10;

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Lets every pending paint of the list happen.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    std::printf("making %d photographs of %d x %d in %s\n", kPhotos, kWidth, kHeight, qPrintable(folder));
    const QStringList paths =
        MakeBenchPhotos(folder, "photo", 3, kPhotos, kDistinct, [](int) { return QSize(kWidth, kHeight); });
    if (paths.isEmpty())
        return 1;
    const double djpegSeconds = DjpegSeconds(paths, {"-scale", "1/8"});
    if (djpegSeconds < 0)
        return 1;

    QFileDialog explorer(nullptr, QString(), folder, QString::fromUtf8("JPEGﾌｧｲﾙ (*.JPG *.jpg)"));
    explorer.setOption(QFileDialog::DontUseNativeDialog);
    CExtFileDialog dialog(TRUE, nullptr, nullptr, 0, "JPEG|*.JPG|", nullptr, nullptr, 1);

    auto t = std::chrono::steady_clock::now();
    dialog.Attach(&explorer);
    explorer.show();
    Settle();
    const double firstRowSeconds = Seconds(t);
    COwnerDrawListBox* list = dialog.GetList();
    const int count = list->GetItemCount();

    t = std::chrono::steady_clock::now();
    while (list->GetScrollPos() < list->GetScrollMax()) {
        list->OnVScroll(SB_LINEDOWN);
        Settle();
    }
    const double scrollSeconds = Seconds(t);
    int rendered = 0;
    for (int i = 0; i < count; ++i)
        rendered += list->GetItem(i)->rendered ? 1 : 0;

    std::printf("%-48s %10s\n", "", "seconds");
    std::printf("%-48s %10.2f\n", "djpeg -scale 1/8, the 500 files one by one", djpegSeconds);
    std::printf("%-48s %10.2f\n", "dialog, folder opened to first row painted", firstRowSeconds);
    std::printf("%-48s %10.2f\n", "dialog, scrolled row by row to the end", scrollSeconds);
    std::printf("%d cells, %d drawn\n", count, rendered);
    return count == kPhotos && rendered == kPhotos ? 0 : 1;
}
