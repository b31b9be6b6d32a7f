// Times the separation of an A3 page into its two plates (and the preview
// render) at 96 and 300 dpi, beside a bare cvtColor + inRange pass on the
// same pixels: the least any separation by HSV ranges has to do.

#include "BenchSupport.h"

#include "output/CTwoColorSeparator.h"
#include "output/PictureConvert.h"

#include <opencv2/imgproc.hpp>

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

// A3 portrait at dpi: coloured blocks, red headings and grey text stripes.
QImage FlyerPage(int dpi)
{
    const int w = 297 * dpi * 10 / 254, h = 420 * dpi * 10 / 254;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int band = (y * 12 / h);
            QRgb c = qRgb(255, 255, 255);
            if (band % 4 == 0)
                c = qRgb(220, 20 + x * 60 / w, 30);
            else if (band % 4 == 1 && (x / 9) % 3)
                c = qRgb(40, 40, 40);
            else if (band % 4 == 2)
                c = qRgb(30 + x * 200 / w, 90, 200);
            row[x] = c;
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    // The ranges come from the ini beside the program: none here, the defaults.
    QGuiApplication app(argc, argv);
    for (int dpi : {96, 300}) {
        const QImage page = FlyerPage(dpi);
        CBitmap probe;
        probe.CreateFromImage(page);
        const cv::Mat bgr = DibToIplImage(probe);
        CTwoColorSeparator engine;
        const double separate = Best(3, [&] {
            auto* bitmap = new CBitmap;
            bitmap->CreateFromImage(page);
            engine.SetPageImage(bitmap);
        });
        const double preview = Best(3, [&] { engine.MakePreviewBitmap(); });
        // Of the separation: the page's pixels into an image.
        const double convert = Best(3, [&] { DibToIplImage(probe); });
        const double bare = Best(3, [&] {
            cv::Mat hsv, mask;
            cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
            cv::inRange(hsv, cv::Scalar(0, 1, 1), cv::Scalar(20, 255, 255), mask);
        });
        std::printf("A3 at %3d dpi (%d x %d): separation %.3f s (of it %.3f s taking the bitmap's pixels), "
                    "preview %.3f s; bare cvtColor + inRange %.3f s (separation %.1f x the bare pass)\n",
                    dpi, page.width(), page.height(), separate, convert, preview, bare,
                    separate / std::max(bare, 1e-9));
    }
    return 0;
}
