// The page view on flyer pages of 200 to 10,000 objects in a 1280 x 900
// window at zoom 100: a full repaint, the repaint after moving one object,
// a scroll step, and a hit test of a point under the pointer, each printed
// beside its goal.

#include "BenchSupport.h"
#include "FlyerPage.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Goals {
    double repaint = 0, move = 0, scroll = 0, hit = 0; // 0: none set
};

Goals GoalsFor(int objects)
{
    if (objects == 2000)
        return {60, 16, 16, 50};
    if (objects == 10000)
        return {0, 0, 0, 200};
    return {};
}

void Print(const char* what, double value, const char* unit, double goal)
{
    if (goal > 0)
        std::printf("  %-34s %9.2f %s   goal %6.0f %s  %s\n", what, value, unit, goal, unit,
                    value <= goal ? "met" : "NOT MET");
    else
        std::printf("  %-34s %9.2f %s\n", what, value, unit);
}

// The median round: one late wake-up of a thread or a page fault in a
// round of its own should not read as the figure a user sees step after step.
template <typename F>
double MedianMs(int rounds, F&& f)
{
    f(); // warm
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto t = std::chrono::steady_clock::now();
        f();
        ms.push_back(Seconds(t) * 1000.0);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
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

    // Optional arguments: object counts to run, and the figures to time
    // ("repaint", "move", "scroll", "hit"; all without any), for profiling one.
    std::vector<int> counts;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (const int n = std::atoi(argv[i]); n > 0)
            counts.push_back(n);
        else
            only.push_back(argv[i]);
    }
    auto wanted = [&](const char* figure) { return only.empty() || std::find(only.begin(), only.end(), figure) != only.end(); };
    if (counts.empty())
        counts = {200, 1000, 2000, 5000, 10000};

    std::printf("flyer page in a 1280 x 900 view at zoom 100\n");
    for (int objects : counts) {
        kvoView view;
        view.resize(1280, 900);
        view.show();
        kvoDocument doc;
        doc.Initialize();
        flyer::Make(doc, objects);
        view.SetDocument(&doc);
        view.SetZoom(100.0);
        view.GetClientImage();
        const Goals goals = GoalsFor(objects);
        // BENCH_ROUNDS raises the rounds, so that a profile sees the figure
        // rather than the making of the page.
        const int rounds = std::max({objects > 5000 ? 5 : 15, 4000 / objects, qEnvironmentVariableIntValue("BENCH_ROUNDS")});
        std::printf("%d objects\n", objects);

        if (wanted("repaint")) {
            Print("full repaint", MedianMs(rounds, [&] { view.Redraw(); }), "ms", goals.repaint);
            // The same on the painting thread alone, beside it in the same minute.
            const int threads = kvoView::SetPaintThreads(1);
            Print("  on one thread", MedianMs(rounds, [&] { view.Redraw(); }), "ms", 0);
            kvoView::SetPaintThreads(threads);
        }

        // One object from the middle of the list on, moved back and forth: the
        // first one wholly in the window, since one below its edge would
        // invalidate nothing there.
        kvoPaper* page = doc.GetCanvas()->GetPage(0);
        kvoGraphicObject* moved = nullptr;
        for (int i = page->GetChildCount() / 2; i < page->GetChildCount() && !moved; ++i) {
            kvoGraphicObject* o = page->GetChild(i);
            RECT r;
            o->GetFrameHandleBounds(&r);
            view.LogicalToDeviceRect(&r);
            const QRect device = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).normalized();
            if (view.viewport()->rect().adjusted(20, 20, -20, -20).contains(device))
                moved = o;
        }
        int sign = 1;
        if (moved && wanted("move"))
            Print("repaint after moving one object",
                  MedianMs(rounds * 2,
                            [&] {
                                // Where it was and where it is now, as the select tool asks.
                                view.InvalidateObjects({moved});
                                const SIZE d{20 * sign, 10 * sign};
                                sign = -sign;
                                moved->MoveBy(&d);
                                view.InvalidateObjects({moved});
                                view.GetClientImage();
                            }),
                  "ms", goals.move);

        // A wheel step down and back up.
        QScrollBar* bar = view.verticalScrollBar();
        const int step = std::max(1, bar->singleStep() * 3);
        const int start = bar->value();
        if (wanted("scroll"))
            Print("scroll step",
                  MedianMs(rounds,
                            [&] {
                                bar->setValue(bar->value() == start ? std::min(bar->maximum(), start + step) : start);
                                view.GetClientImage();
                            }),
                  "ms", goals.scroll);

        // BENCH_SHOT=DIR: the window as it stands after the scroll steps, for a look.
        if (const QString shots = qEnvironmentVariable("BENCH_SHOT"); !shots.isEmpty()) {
            QApplication::processEvents();
            view.viewport()->grab().save(QString("%1/bench_page-%2.png").arg(shots).arg(objects));
        }
        if (!wanted("hit")) {
            view.SetDocument(nullptr);
            continue;
        }
        constexpr int kHits = 10000;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> px(0, view.viewport()->width() - 1);
        std::uniform_int_distribution<int> py(0, view.viewport()->height() - 1);
        int hits = 0;
        const auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < kHits; ++i) {
            POINT p{px(random), py(random)};
            CPoint logical;
            view.DeviceToLogical(&logical, &p);
            if (doc.GetCanvas()->HitTest(&logical))
                ++hits;
        }
        Print("hit test per point", Seconds(t) * 1e6 / kHits, "us", goals.hit);
        view.SetDocument(nullptr);
    }
    return 0;
}
