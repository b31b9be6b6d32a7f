// Times one paint of a page-sized gradient (A4, 2100 x 2970 units) of each of
// the nine kinds on a screen image at zoom 100.

#include "BenchSupport.h"

#include "drawing/model/kvoGradientDraw.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"

#include <QGuiApplication>

#include <cstdlib>
#include <QImage>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    // Measured off screen unless a display is asked for.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    constexpr int kPageCx = 2100, kPageCy = 2970, kRounds = 20;

    kvoViewport vp;
    FitPageAtZoom100(vp, kPageCx, kPageCy);
    QImage image(vp.m_clientCx, vp.m_clientCy, QImage::Format_RGB32);
    std::printf("page %d x %d pixels, %d paints per kind\n", image.width(), image.height(), kRounds);

    const RECT page{0, 0, kPageCx, kPageCy};
    for (int type = 0; type < 9; ++type) {
        kvoGradientDraw g;
        g.SetGradientType(type);
        g.SetColor1(RGB(255, 240, 200));
        g.SetColor2(RGB(20, 60, 160));
        double total = 0;
        for (int r = 0; r < kRounds; ++r) {
            image.fill(Qt::white);
            CDC dc;
            dc.CreateForImage(&image);
            vp.PrepareDC(&dc);
            const auto t0 = std::chrono::steady_clock::now();
            g.FillRect(&dc, &page);
            dc.Flush();
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        std::printf("gradient type %d: %8.2f ms per paint\n", type, total / kRounds);
    }
    return 0;
}
