// Times the page view: full repaints of generated pages of 200, 1,000 and
// 5,000 objects at zooms 25, 100 and 400, and 10,000 hit tests of points
// under the pointer (pixel to logical conversion and the page's hit test).

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <random>

// Each object count gets its own view and document, and the three zooms reuse that page. For each
// zoom the paints are timed first and the hit tests second, then one row is printed with both
// averages.
int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it has to be set before that. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering lets each finished row appear at once, even when the output goes to a pipe or
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);

    constexpr int kPaints = 20;
    constexpr int kHits = 10000;
    std::printf("%8s %6s %14s %16s\n", "objects", "zoom", "ms per paint", "us per hit test");
    for (int objects : {200, 1000, 5000}) {
        kvoView view;
        view.resize(1280, 900);
        view.show();
        kvoDocument doc;
        doc.Initialize();
        kzb::Generate(doc, {objects, 1, 1});
        view.SetDocument(&doc);
        const CSize page = doc.GetCanvas()->GetPageSize();
        for (double zoom : {25.0, 100.0, 400.0}) {
            view.SetZoom(zoom);
            // Centre of the page in the middle of the window.
            view.GetClientImage();
            // The clock starts after GetClientImage, so work done by that call on the new zoom is
            // not counted as a paint.
            auto t = std::chrono::steady_clock::now();
            for (int i = 0; i < kPaints; ++i)
                view.Redraw();
            const double paint = Seconds(t) * 1000.0 / kPaints;

            // The fixed seed restarts the same random sequence for every zoom and run. The
            // distributions include both bounds, hence the minus one.
            std::mt19937 random(7);
            std::uniform_int_distribution<int> px(0, view.viewport()->width() - 1);
            std::uniform_int_distribution<int> py(0, view.viewport()->height() - 1);
            int hits = 0;
            t = std::chrono::steady_clock::now();
            for (int i = 0; i < kHits; ++i) {
                POINT p{px(random), py(random)};
                CPoint logical;
                view.DeviceToLogical(&logical, &p);
                if (doc.GetCanvas()->HitTest(&logical))
                    ++hits;
            }
            // Seconds to microseconds per test: 0.02 s for 10,000 tests gives 2.00. Drawing the
            // random points is part of the time.
            const double hit = Seconds(t) * 1e6 / kHits;
            std::printf("%8d %6.0f %14.2f %16.2f   (%d hits, page %ld x %ld)\n", objects, zoom, paint, hit, hits,
                        long(page.cx), long(page.cy));
        }
        // Locals are destroyed in reverse order, so doc goes before view. Detaching here keeps the
        // view from being left with a destroyed document.
        view.SetDocument(nullptr);
    }
    return 0;
}
