// Times the picture editor on a 6000 x 4000 JPEG photograph: from DoModal
// (reading, the size question answered with its default, the reduction,
// the temporary BMP and the fit) to the first painted work space, beside
// `djpeg` decoding the same file; and to the engine's first history PNG,
// which is written behind the first paint.
//   bench_picture_editor [FOLDER]   (the photograph is made there once)

#include "BenchSupport.h"

#include "output/CPictureEditEngine.h"
#include "output/CdlgResizeImage.h"
#include "output/dlgPictureEdit.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRounds = 5;

bool MakePhoto(const QString& path)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = qRgb(x * 255 / kWidth, y * 255 / kHeight, ((x ^ y) * 3) & 255);
    }
    return image.save(path, "JPEG", 90);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(folder);
    const QString photo = QDir(folder).filePath("editor-6000x4000.jpg");
    if (!QFileInfo::exists(photo) && !MakePhoto(photo)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(photo));
        return 1;
    }
    qputenv("BRINKELT_ROOT", temp.path().toLocal8Bit());
    SetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });

    std::vector<double> editor, recorded, decoder;
    for (int round = 0; round < kRounds + 1; ++round) {
        QElapsedTimer t;
        double painted = -1, written = -1;
        SetPictureEditRunner([&](QDialog* d) {
            if (auto* q = qobject_cast<CdlgResizeImage*>(d)) {
                q->OnOK();
                return;
            }
            if (auto* e = qobject_cast<dlgPictureEdit*>(d)) {
                // The work space painted once, as the screen would show it.
                QImage shot(e->GetWorkSpace()->size(), QImage::Format_RGB32);
                e->GetWorkSpace()->render(&shot);
                painted = t.nsecsElapsed() / 1e9;
                if (!e->GetEngine()->GetCurrentStepFile().IsEmpty())
                    written = t.nsecsElapsed() / 1e9;
            }
        });
        t.start();
        {
            dlgPictureEdit dialog;
            dialog.SetSourceFile(photo.toLocal8Bit().constData());
            dialog.DoModal();
            if (dialog.GetEngine())
                dialog.GetEngine()->DeleteTempFiles();
        }
        QElapsedTimer d;
        d.start();
        const int code = QProcess::execute(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), photo});
        const double djpeg = d.nsecsElapsed() / 1e9;
        if (painted < 0 || written < 0 || code != 0) {
            std::fprintf(stderr, "the editor did not paint (%g) or record (%g), or djpeg failed (%d)\n", painted,
                         written, code);
            return 1;
        }
        if (round == 0)
            continue;  // warm-up
        editor.push_back(painted);
        recorded.push_back(written);
        decoder.push_back(djpeg);
    }
    std::printf("6000 x 4000 JPEG, median of %d rounds\n", kRounds);
    std::printf("  editor to first painted work space  %.3f s\n", Median(editor));
    std::printf("  ... to its first history PNG written %.3f s\n", Median(recorded));
    std::printf("  djpeg decoding the same file        %.3f s\n", Median(decoder));
    std::printf("  load average %.1f\n", LoadAverage());
    return 0;
}
