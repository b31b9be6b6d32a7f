// The page view on the A4 flyer mix (or the drivers' mix) of 2,000 and
// 10,000 objects in a 1280 x 900 window at zoom 100: the first paint of the
// document in a fresh process (a child per round, nothing kept from any
// earlier paint), the first paint at a zoom never seen in a running
// program, a full repaint with no pixels kept and one from the kept pixels,
// each on every core, on one thread and with the whole process pinned to one
// core, the repaint after moving one object, a scroll step, and a hit test
// of a point under the pointer, each the median of at least 15 rounds after
// a warm one, printed beside its goal.

#include "BenchSupport.h"
#include "FlyerPage.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoKeptPixels.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/view/kvoView.h"
#include "platform/gdi/DeviceCaps.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QProcess>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <stdlib.h>
#include <time.h>

namespace {

// The goals as the README states them; a count without goals prints bare figures.
// The first paints (of a document, at a new zoom) are the ones a user
// waits for: on all cores, and with the process on one core.
struct Goals {
    double first = 0, firstOneCore = 0, move = 0, scroll = 0, hit = 0; // 0: none set
};

Goals GoalsFor(int objects)
{
    if (objects == flyer::kA4FlyerObjects)
        return {60, 120, 16, 16, 50};
    if (objects == flyer::kA4FlyerLargeObjects)
        return {0, 0, 0, 0, 50};
    return {};
}

// The first of the cores this process may run on, alone.
cpu_set_t FirstCore(const cpu_set_t& all)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    return one;
}

// Every thread of this process onto the cores of set: sched_setaffinity
// with pid 0 would move the calling thread alone, not the painting helpers.
bool PinProcess(const cpu_set_t& set)
{
    bool ok = true;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ok = sched_setaffinity(pid_t(tid.toInt()), sizeof set, &set) == 0 && ok;
    return ok;
}

void Print(const char* what, double value, const char* unit, double goal)
{
    if (goal > 0)
        std::printf("  %-34s %9.2f %s   goal %6.0f %s  %s\n", what, value, unit, goal, unit,
                    value <= goal ? "met" : "NOT MET");
    else
        std::printf("  %-34s %9.2f %s\n", what, value, unit);
}

// A figure beside its goal, and another figure after it.
void PrintBeside(const char* what, double value, double goal, const char* other, double otherValue)
{
    std::printf("  %-34s %9.2f ms", what, value);
    if (goal > 0)
        std::printf("   goal %4.0f ms  %-7s", goal, value <= goal ? "met" : "NOT MET");
    else
        std::printf("   %20s", "");
    std::printf("   %s %7.2f ms%s\n", other, otherValue, otherValue <= value ? "" : " (above)");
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

// The steps timed, each a function of its own, never inlined, so that a
// profile can collect one kind alone (callgrind --toggle-collect='*MoveStep*').
__attribute__((noinline)) void MoveStep(kvoView& view, kvoGraphicObject* moved, int& sign)
{
    // Where it was and where it is now, as the select tool asks.
    view.InvalidateObjects({moved});
    const SIZE d{20 * sign, 10 * sign};
    sign = -sign;
    moved->MoveBy(&d);
    view.InvalidateObjects({moved});
    view.GetClientImage();
}

// Hit tests of n points of the window, taken at random; how many hit.
__attribute__((noinline)) int HitPoints(kvoView& view, kvoCanvas* canvas, std::mt19937& random, int n)
{
    std::uniform_int_distribution<int> px(0, view.viewport()->width() - 1);
    std::uniform_int_distribution<int> py(0, view.viewport()->height() - 1);
    int hits = 0;
    for (int i = 0; i < n; ++i) {
        POINT p{px(random), py(random)};
        CPoint logical;
        view.DeviceToLogical(&logical, &p);
        if (canvas->HitTest(&logical))
            ++hits;
    }
    return hits;
}

__attribute__((noinline)) void ScrollStep(kvoView& view, QScrollBar* bar, int start, int step)
{
    bar->setValue(bar->value() == start ? std::min(bar->maximum(), start + step) : start);
    view.GetClientImage();
}

// The processor time of all threads of this process.
double ProcessMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The first paint of a document in this fresh process: the page made, the
// view shown at zoom 100, the first paint timed; printed as "first <ms>
// <processor ms>".
// The page made and shown as the window shows it: 1280 x 900 at zoom 100.
void ShowPage(kvoView& view, kvoDocument& doc, int objects, bool drivers)
{
    view.resize(1280, 900);
    view.show();
    doc.Initialize();
    if (drivers)
        flyer::MakeDriversMix(doc, objects);
    else
        flyer::MakeA4Flyer(doc, objects);
    view.SetDocument(&doc);
    view.SetZoom(100.0);
}

int FirstPaintChild(int objects, bool drivers)
{
    // The program's window has drawn its menus and bars before any document
    // shows: the font database is read then, with the program's start.
    (void)QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8("ファイル"));
    kvoView view;
    kvoDocument doc;
    ShowPage(view, doc, objects, drivers);
    const double processor = ProcessMs();
    timespec mark{};
    clock_gettime(CLOCK_MONOTONIC, &mark);
    const auto t = std::chrono::steady_clock::now();
    view.GetClientImage();
    const double wall = Seconds(t) * 1000.0;
    // The paint's start, for a profile recorded on CLOCK_MONOTONIC
    // (perf record -k CLOCK_MONOTONIC; perf report --time).
    std::fprintf(stderr, "painted from %ld.%06ld\n", long(mark.tv_sec), long(mark.tv_nsec / 1000));
    std::printf("first %.3f %.3f\n", wall, ProcessMs() - processor);
    view.SetDocument(nullptr);
    return 0;
}

// The median first paint over rounds fresh processes of this program, each
// on all cores or on one from its start, and the median processor time of
// all its threads.
struct FreshPaint {
    double ms = -1, processorMs = -1;
};

FreshPaint FirstPaintInFreshProcesses(int objects, bool drivers, bool oneCore, int rounds)
{
    std::vector<double> ms, processor;
    for (int i = 0; i < rounds; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-paint"), QString::number(objects),
                     drivers ? QStringLiteral("mix") : QStringLiteral("flyer"),
                     oneCore ? QStringLiteral("one") : QStringLiteral("all")});
        child.waitForFinished(-1);
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.lastIndexOf("first ");
        if (at < 0) {
            std::fprintf(stderr, "the child painted nothing: %s\n", child.readAllStandardError().constData());
            return {};
        }
        const QList<QByteArray> figures = out.mid(at + 6).trimmed().split(' ');
        ms.push_back(figures.value(0).toDouble());
        processor.push_back(figures.value(1).toDouble());
    }
    return {Median(ms), Median(processor)};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = argc == 5 && std::string(argv[1]) == "--first-paint";
    // On one core before any thread of the process starts.
    if (child && std::string(argv[4]) == "one") {
        cpu_set_t all;
        CPU_ZERO(&all);
        sched_getaffinity(0, sizeof all, &all);
        const cpu_set_t one = FirstCore(all);
        sched_setaffinity(0, sizeof one, &one);
    }
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetScreenMetrics(ScreenMetrics{});
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
    if (child)
        return FirstPaintChild(std::atoi(argv[2]), std::string(argv[3]) == "mix");

    // Optional arguments: object counts to run, the figures to time
    // ("first", "repaint", "move", "scroll", "hit"; all without any; "cold" the cold
    // repaint on one thread alone, "unseen" the first paint at a new zoom
    // alone, with the processor time it took), for profiling
    // one, and "mix" for the drivers' mix in place of the A4 flyer.
    std::vector<int> counts;
    std::vector<std::string> only;
    bool drivers = false;
    for (int i = 1; i < argc; ++i) {
        if (const int n = std::atoi(argv[i]); n > 0)
            counts.push_back(n);
        else if (std::string(argv[i]) == "mix")
            drivers = true;
        else
            only.push_back(argv[i]);
    }
    auto wanted = [&](const char* figure) { return only.empty() || std::find(only.begin(), only.end(), figure) != only.end(); };
    if (counts.empty())
        counts = {flyer::kA4FlyerObjects, flyer::kA4FlyerLargeObjects};

    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    std::printf("%s in a 1280 x 900 view at zoom 100; %d cores, load %.1f\n",
                drivers ? "The drivers' mix on an A4 page" : "A4 flyer page", CPU_COUNT(&all),
                LoadAverage());
    for (int objects : counts) {
        kvoView view;
        kvoDocument doc;
        ShowPage(view, doc, objects, drivers);
        view.GetClientImage();
        const Goals goals = GoalsFor(objects);
        // BENCH_ROUNDS raises the rounds, so that a profile sees the figure
        // rather than the making of the page.
        const int rounds = std::max(15, qEnvironmentVariableIntValue("BENCH_ROUNDS"));
        std::printf("%d objects\n", objects);

        // The first paint of the document, in a fresh process each round,
        // on all cores and with the process on one core.
        if (wanted("first")) {
            const FreshPaint all = FirstPaintInFreshProcesses(objects, drivers, false, rounds);
            Print("first paint, fresh process", all.ms, "ms", goals.first);
            Print("  processor, all threads", all.processorMs, "ms", 0);
            const FreshPaint one = FirstPaintInFreshProcesses(objects, drivers, true, rounds);
            Print("  pinned to one core", one.ms, "ms", goals.firstOneCore);
        }

        // "cold": the repaint with nothing kept on one thread alone, for a
        // profile of the goal's work.
        if (std::find(only.begin(), only.end(), "cold") != only.end()) {
            const size_t budget = kvoSetKeptPixelsBudget(0);
            const int threads = kvoView::SetPaintThreads(1);
            Print("full repaint, nothing kept, one thread", MedianMs(rounds, [&] { view.Redraw(); }), "ms", 0);
            kvoView::SetPaintThreads(threads);
            kvoSetKeptPixelsBudget(budget);
        }

        // "unseen": the first paint at a zoom never seen alone, on all
        // cores and on one thread, for a profile of what a new zoom costs.
        if (std::find(only.begin(), only.end(), "unseen") != only.end()) {
            // The processor time of all threads beside it, which a loaded
            // machine leaves nearly as it is.
            double zoom = 99.0;
            const bool second = std::find(only.begin(), only.end(), "second") != only.end();
            for (const int threads : {0, 1}) {
                const int old = kvoView::SetPaintThreads(threads);
                std::vector<double> cpu;
                const double ms = MedianMs(rounds, [&] {
                    zoom -= 0.125;
                    view.SetZoom(zoom);
                    // "second": the paint after it, the first to keep pixels.
                    if (second)
                        view.Redraw();
                    const double from = ProcessMs();
                    view.Redraw();
                    cpu.push_back(ProcessMs() - from);
                });
                std::sort(cpu.begin(), cpu.end());
                std::printf("  %-34s %9.2f ms   processor %7.2f ms\n",
                            threads == 1 ? "  on one thread" : second ? "second paint, new zoom" : "first paint, new zoom",
                            ms, cpu[cpu.size() / 2]);
                kvoView::SetPaintThreads(old);
            }
            view.SetZoom(100.0);
        }

        if (wanted("repaint")) {
            // The goal's figure is the repaint with no pixels kept, as after
            // a zoom, the first show or the budget overflowing; the warm one,
            // drawing from the kept pixels, beside it. Each on every core, on
            // the painting thread alone, and with every thread of the
            // process on one core, the view choosing its threads itself.
            const cpu_set_t one = FirstCore(all);
            const size_t budget = kvoSetKeptPixelsBudget(0);
            kvoSetKeptPixelsBudget(budget);
            struct Way {
                const char* name;
                double goal;
                int threads; // 0: as the view chooses
                bool pinned;
            };
            const Way ways[] = {{"full repaint, all cores", goals.first, 0, false},
                                {"  on one thread", 0, 1, false},
                                {"  pinned to one core", goals.firstOneCore, 0, true}};
            // A zoom not seen before in this run: nothing drawn there is
            // kept anywhere, neither pixels nor strokes nor dashes.
            double unseen = 99.0;
            for (const Way& way : ways) {
                const int threads = kvoView::SetPaintThreads(way.threads);
                if (way.pinned && !PinProcess(one)) {
                    PinProcess(all);
                    kvoView::SetPaintThreads(threads);
                    continue;
                }
                kvoSetKeptPixelsBudget(0);
                const double cold = MedianMs(rounds, [&] { view.Redraw(); });
                kvoSetKeptPixelsBudget(budget);
                view.Redraw();
                const double warm = MedianMs(rounds, [&] { view.Redraw(); });
                // The first paint at each new zoom, and the second there.
                std::vector<double> first, second;
                for (int i = 0; i < rounds; ++i) {
                    unseen -= 0.125;
                    view.SetZoom(unseen);
                    auto t = std::chrono::steady_clock::now();
                    view.Redraw();
                    first.push_back(Seconds(t) * 1000.0);
                    t = std::chrono::steady_clock::now();
                    view.Redraw();
                    second.push_back(Seconds(t) * 1000.0);
                }
                view.SetZoom(100.0);
                view.Redraw();
                PinProcess(all);
                kvoView::SetPaintThreads(threads);
                // The goal is the paint at a zoom never seen; the repaints
                // with no pixels kept and from kept pixels beside it.
                PrintBeside(way.name, cold, 0, "warm", warm);
                PrintBeside("    first paint, zoom never seen", Median(first), way.goal, "second", Median(second));
            }
            std::printf("  %-34s %9.1f MiB\n", "pixels kept", kvoKeptPixelsBytes() / 1048576.0);
            view.Redraw();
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
        if (moved && wanted("move")) {
            RECT r;
            moved->GetFrameHandleBounds(&r);
            view.LogicalToDeviceRect(&r);
            std::printf("  the object moved: %ld x %ld px\n", std::labs(long(r.right - r.left)),
                        std::labs(long(r.bottom - r.top)));
            Print("repaint after moving one object", MedianMs(rounds * 2, [&] { MoveStep(view, moved, sign); }),
                  "ms", goals.move);
        }

        // A wheel step down and back up.
        QScrollBar* bar = view.verticalScrollBar();
        const int step = std::max(1, bar->singleStep() * 3);
        const int start = bar->value();
        if (wanted("scroll"))
            Print("scroll step",
                  MedianMs(rounds, [&] { ScrollStep(view, bar, start, step); }),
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
        constexpr int kHits = 2000;
        std::mt19937 random(7);
        int hits = 0;
        const double hitMs = MedianMs(rounds, [&] { hits += HitPoints(view, doc.GetCanvas(), random, kHits); });
        Print("hit test per point", hitMs * 1e3 / kHits, "us", goals.hit);
        // The first hit test after an edit, which mends the page's index: a
        // move, a pen width, an object added on top and deleted again (each
        // round the same object, taken out of the list, not freed). The edit
        // is timed with it.
        if (moved) {
            const double afterEdit = MedianMs(rounds, [&] {
                const SIZE d{20 * sign, 10 * sign};
                sign = -sign;
                moved->MoveBy(&d);
                hits += HitPoints(view, doc.GetCanvas(), random, 1);
            });
            Print("  the first after an edit", afterEdit * 1e3, "us", goals.hit);
            kvoLineDraw* pen = moved->GetLineDraw();
            const int width = pen->GetWidth();
            const double afterWidth = MedianMs(rounds, [&] {
                pen->SetWidth(pen->GetWidth() == width ? width + 20 : width);
                hits += HitPoints(view, doc.GetCanvas(), random, 1);
            });
            pen->SetWidth(width);
            Print("  the first after a pen width", afterWidth * 1e3, "us", goals.hit);
            kvoGraphicObject* added = moved->Clone();
            std::vector<double> afterAdd, afterDelete;
            for (int round = 0; round <= rounds; ++round) {
                auto t = std::chrono::steady_clock::now();
                page->AddChild(added);
                hits += HitPoints(view, doc.GetCanvas(), random, 1);
                const double add = Seconds(t) * 1e6;
                t = std::chrono::steady_clock::now();
                page->RemoveChild(added, 0);
                hits += HitPoints(view, doc.GetCanvas(), random, 1);
                const double del = Seconds(t) * 1e6;
                if (round > 0) { // the first warm
                    afterAdd.push_back(add);
                    afterDelete.push_back(del);
                }
            }
            delete added;
            Print("  the first after adding on top", Median(afterAdd), "us", goals.hit);
            Print("  the first after deleting it", Median(afterDelete), "us", goals.hit);
        }
        std::printf("  load %.1f\n", LoadAverage());
        view.SetDocument(nullptr);
    }
    return 0;
}
