// Save and open of the A4 flyer mix of 10,000 objects with its 300
// pictures, each the median of 15 rounds after a warm one, beside its goal:
// save and open each in a fresh process (a child per round, as a user's
// save or open after starting the program), the same in one process, the
// peak memory of the opening process, and the share of a save that goes to
// the thumbnail. A save is timed as a user makes it, the page edited and
// the program left idle for a second (the thumbnail is drawn then, as the
// program does) before Ctrl+S, and straight after the edit, where the save
// draws again what the edit changed in the thumbnail: a document opened and
// one object moved in a fresh process, and an object moved in one process
// after its thumbnail was drawn, another each round. Also a page made whole
// and saved at once, how much idle time a fresh program needs to draw the
// thumbnail, and how long each slice of the idle drawing stops the window.
// Run with --open FILE, the program is the fresh process: it opens the file
// and prints its own figures; --save-timed FILE IDLE_MS makes the page,
// waits so long in the event loop, saves and prints the save's seconds;
// --edit-save FILE OUT N opens the file, moves its object N and saves it to
// OUT at once, printing the save's seconds; --drawn-after FILE opens the
// file, moves an object and prints the seconds until the idle thumbnail is
// drawn and the longest the window's thread was held meanwhile. --save FILE
// only writes the document and --thumbnails FILE N opens it and draws its
// thumbnail N times, for profiling by hand.

#include "BenchSupport.h"
#include "FlyerPage.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoDocument_ThumbnailIdle.h"
#include "drawing/model/kvoKinds.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/DeviceCaps.h"
#include "platform/image/CDib.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>

namespace {

// Goals.
constexpr double kSaveGoal = 0.15;
constexpr double kOpenGoal = 0.15;
// No idle work holds the window's thread longer than a frame.
constexpr double kFrame = 0.016;
constexpr int kRounds = 15;
// The pause a user makes between the last edit and Ctrl+S.
constexpr int kUserIdleMs = 1000;

void Prepare()
{
    SetScreenMetrics(ScreenMetrics{});
    // Pictures measure in the owner viewport: without one none is placed.
    static kvoViewport viewport;
    kvoObjectFactory::GetInstance()->SetOwnerViewport(&viewport);
    kvoObjectFactory::GetInstance()->CreateDefaultPrototypes(0);
}

// The program's idle hook on doc, and the event loop run for ms, or with
// untilDrawn until the hook has drawn the thumbnail of a document that held
// none or the one read. Returns the seconds until then, or -1 when it was
// not drawn; with longestHold, the longest the loop was kept from a timer
// that asks every millisecond, as a key the user pressed meanwhile would
// wait.
double IdleFor(kvoDocument& doc, int ms, bool untilDrawn = false, double* longestHold = nullptr)
{
    if (ms <= 0)
        return -1;
    kvoThumbnailOnIdle hook([&]() -> kvoDocument* { return &doc; });
    QEventLoop loop;
    const auto start = std::chrono::steady_clock::now();
    QTimer asking;
    auto asked = start;
    if (longestHold) {
        *longestHold = 0;
        asking.setTimerType(Qt::PreciseTimer);
        asking.setInterval(1);
        QObject::connect(&asking, &QTimer::timeout, [&] {
            *longestHold = std::max(*longestHold, Seconds(asked));
            asked = std::chrono::steady_clock::now();
        });
        asking.start();
    }
    double drawn = -1;
    // The thumbnail read with the document is not the one drawn.
    const CDib* held = doc.GetThumbnail();
    // The hook draws a slice at a time: the loop waits for events only
    // once it stopped.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (drawn < 0 && doc.GetThumbnail() && doc.GetThumbnail() != held && !doc.IsThumbnailUnderway()) {
            drawn = Seconds(start);
            if (untilDrawn)
                loop.quit();
        }
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return drawn;
}

// The page made, as an edit.
bool MakeFlyer(kvoDocument& doc)
{
    doc.Initialize();
    const bool made = flyer::MakeA4Flyer(doc, flyer::kA4FlyerLargeObjects) > 0;
    doc.SetModifiedFlag();
    return made;
}

bool SaveGenerated(kvoDocument& doc, const char* path)
{
    return MakeFlyer(doc) && doc.OnSaveDocument(path);
}

// The idle time a fresh program needs after opening the document and
// moving its first object until the thumbnail is drawn, and the longest its
// window's thread was held then.
int DrawnAfter(const char* path)
{
    // The program's window has drawn its menus and bars before any document
    // shows: the font database is read then, with the program's start.
    (void)QFontMetrics(QGuiApplication::font()).horizontalAdvance(QString::fromUtf8("ファイル"));
    kvoDocument doc;
    if (!doc.OnOpenDocument(path))
        return 1;
    const SIZE by{10, 0};
    doc.GetCanvas()->GetPage(0)->GetChild(0)->MoveBy(&by);
    doc.SetModifiedFlag();
    double longestHold = 0;
    const double drawn = IdleFor(doc, 30000, true, &longestHold);
    std::printf("%.4f %.4f\n", drawn, longestHold);
    std::fflush(stdout);
    return 0;
}

// Opens the document, moves its object `which` a millimetre and saves it at
// once to out, as a user's Ctrl+S straight after an edit; prints the save's
// seconds.
int EditSave(const char* path, const char* out, int which)
{
    kvoDocument doc;
    if (!doc.OnOpenDocument(path))
        return 1;
    kvoPaper* page = doc.GetCanvas()->GetPage(0);
    if (page->GetChildCount() == 0)
        return 1;
    const SIZE by{10, 0};
    page->GetChild(which % page->GetChildCount())->MoveBy(&by);
    doc.SetModifiedFlag();
    const auto t = std::chrono::steady_clock::now();
    if (!doc.OnSaveDocument(out))
        return 1;
    std::printf("%.4f\n", Seconds(t));
    std::fflush(stdout);
    return 0;
}

int SaveTimed(const char* path, int idleMs)
{
    kvoDocument doc;
    if (!MakeFlyer(doc))
        return 1;
    IdleFor(doc, idleMs);
    // Whether the idle time left a thumbnail to finish.
    const bool underway = doc.IsThumbnailUnderway();
    const auto t = std::chrono::steady_clock::now();
    if (!doc.OnSaveDocument(path))
        return 1;
    std::printf("%.4f %d\n", Seconds(t), underway ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

// The median of kRounds runs of f after a warm one, in seconds, each after
// prepare (not timed).
template <typename P, typename F>
double MedianSecondsAfter(P&& prepare, F&& f)
{
    prepare();
    f();
    std::vector<double> s;
    for (int i = 0; i < kRounds; ++i) {
        prepare();
        const auto t = std::chrono::steady_clock::now();
        f();
        s.push_back(Seconds(t));
    }
    return Median(s);
}

template <typename F>
double MedianSeconds(F&& f)
{
    return MedianSecondsAfter([] {}, f);
}

long MinorFaults()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Nanoseconds on the clock every process shares.
long long Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// started: when the parent started this process; entered: when main began;
// ready: when Qt was up. Prints the open's seconds, peak MiB and pages first
// touched, then the seconds before main and of Qt's start.
int OpenOnly(const char* path, long long started, long long entered, long long ready)
{
    kvoDocument doc;
    const long faults = MinorFaults();
    const auto t = std::chrono::steady_clock::now();
    if (!doc.OnOpenDocument(path))
        return 1;
    const double seconds = Seconds(t);
    std::printf("%.4f %.1f %ld %.4f %.4f\n", seconds, OwnPeakMiB(), MinorFaults() - faults,
                started ? double(entered - started) / 1e9 : 0.0, double(ready - entered) / 1e9);
    std::fflush(stdout);
    return 0;
}

void Line(const char* what, double value, const char* unit, double goal)
{
    std::printf("%-36s %10.3f %-4s goal <= %.3f %s%s\n", what, value, unit, goal, unit, value <= goal ? "" : "  MISSED");
}

void Info(const char* what, double value, const char* unit)
{
    std::printf("%-36s %10.3f %s\n", what, value, unit);
}

} // namespace

int main(int argc, char** argv)
{
    const long long entered = Now();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--open") == 0)
        return OpenOnly(argv[2], argc == 4 ? std::atoll(argv[3]) : 0, entered, Now());
    Prepare();
    if (argc == 4 && std::strcmp(argv[1], "--save-timed") == 0)
        return SaveTimed(argv[2], std::atoi(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "--edit-save") == 0)
        return EditSave(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "--drawn-after") == 0)
        return DrawnAfter(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--thumbnails") == 0) {
        kvoDocument doc;
        if (!doc.OnOpenDocument(argv[2]))
            return 1;
        kvoPaper* page = doc.GetCanvas()->GetPage(0);
        for (int i = 0; i < std::atoi(argv[3]); ++i)
            delete doc.MakeThumbnail(page, kvoDocument::kThumbnailSize, kvoDocument::kThumbnailSize);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--save") == 0) {
        kvoDocument doc;
        return SaveGenerated(doc, argv[2]) ? 0 : 1;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::string path = dir.filePath(QStringLiteral("flyer-10000.kzb")).toStdString();
    std::printf("A4 flyer mix of 10,000 objects, median of %d rounds after a warm one; load %.1f\n", kRounds,
                LoadAverage());

    // A child per round: the save of a page made in that process, after the
    // user's pause and straight after the edit.
    bool ok = true;
    // The rounds' seconds, and how many of them found a thumbnail to finish.
    auto freshSaves = [&](int idleMs, int& unfinished) {
        std::vector<double> seconds;
        unfinished = 0;
        for (int i = 0; i <= kRounds && ok; ++i) {
            QProcess child;
            child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--save-timed"), QString::fromStdString(path),
                                                          QString::number(idleMs)});
            double s = 0;
            int underway = 0;
            ok = child.waitForFinished(120000) && child.exitCode() == 0 &&
                 std::sscanf(child.readAllStandardOutput().constData(), "%lf %d", &s, &underway) == 2;
            if (i > 0) {
                seconds.push_back(s);
                unfinished += underway;
            }
        }
        return seconds;
    };
    int madeUnfinished = 0, unfinished = 0;
    const std::vector<double> freshMade = freshSaves(0, madeUnfinished);
    const std::vector<double> freshSave = freshSaves(kUserIdleMs, unfinished);
    // Opened, an object moved and saved at once: a different object each
    // round, small and large.
    std::vector<double> freshEdited;
    const std::string edited = path + ".edited.kzb";
    for (int i = 0; i <= kRounds && ok; ++i) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--edit-save"), QString::fromStdString(path),
                                                      QString::fromStdString(edited), QString::number(i * 773)});
        double s = 0;
        ok = child.waitForFinished(120000) && child.exitCode() == 0 &&
             std::sscanf(child.readAllStandardOutput().constData(), "%lf", &s) == 1;
        if (i > 0)
            freshEdited.push_back(s);
    }
    // How long the idle drawing takes there, from the edit.
    std::vector<double> drawnAfter, freshHold;
    for (int i = 0; i <= kRounds && ok; ++i) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--drawn-after"), QString::fromStdString(path)});
        double s = 0, hold = 0;
        ok = child.waitForFinished(120000) && child.exitCode() == 0 &&
             std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &s, &hold) == 2 && s >= 0;
        if (i > 0) {
            drawnAfter.push_back(s);
            freshHold.push_back(hold);
        }
    }
    if (!ok) {
        std::fprintf(stderr, "fresh save failed\n");
        return 1;
    }

    // Each round's open, and the medians of where its whole life went.
    std::vector<double> fresh, wall, beforeMain, qtStart, afterOpen;
    double freshPeak = 0;
    long freshFaults = 0;
    for (int i = 0; i <= kRounds; ++i) {
        QProcess child;
        const long long started = Now();
        child.start(QString::fromLocal8Bit(argv[0]),
                    {QStringLiteral("--open"), QString::fromStdString(path), QString::number(started)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            std::fprintf(stderr, "fresh open failed\n");
            return 1;
        }
        const double lived = double(Now() - started) / 1e9;
        double seconds = 0, peak = 0, before = 0, qt = 0;
        long faults = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %ld %lf %lf", &seconds, &peak, &faults,
                        &before, &qt) != 5)
            return 1;
        if (i == 0)
            continue; // warm
        wall.push_back(lived);
        fresh.push_back(seconds);
        beforeMain.push_back(before);
        qtStart.push_back(qt);
        afterOpen.push_back(lived - before - qt - seconds);
        freshPeak = std::max(freshPeak, peak);
        freshFaults = std::max(freshFaults, faults);
    }

    double save = 0, worst = 0, worstSlowest = 0, open = 0, thumbnail = 0, check = 0, longestSlice = 0, slice = 0;
    {
        kvoDocument doc;
        ok = MakeFlyer(doc);
        // An edit: an object moved a millimetre, another one each time.
        int round = 0;
        auto edit = [&] {
            kvoPaper* page = doc.GetCanvas()->GetPage(0);
            const SIZE by{10, 0};
            page->GetChild(round++ * 773 % page->GetChildCount())->MoveBy(&by);
            doc.SetModifiedFlag();
        };
        auto saveOnce = [&] { ok = ok && doc.OnSaveDocument(path.c_str()); };
        std::vector<double> straight;
        for (int i = 0; i <= kRounds; ++i) {
            edit();
            const auto t = std::chrono::steady_clock::now();
            saveOnce();
            if (i > 0)
                straight.push_back(Seconds(t));
        }
        worst = Median(straight);
        worstSlowest = *std::max_element(straight.begin(), straight.end());
        save = MedianSecondsAfter(
            [&] {
                edit();
                IdleFor(doc, kUserIdleMs);
            },
            saveOnce);
        thumbnail = MedianSeconds([&] {
            std::unique_ptr<CDib> made(doc.MakeThumbnail(doc.GetCanvas()->GetPage(0), kvoDocument::kThumbnailSize,
                                                         kvoDocument::kThumbnailSize));
        });
        // The thumbnail held shows the page: what is left is recording the
        // canvas to see so, which the first and last slice of the idle
        // drawing also pay.
        doc.PrepareThumbnail();
        check = MedianSeconds([&] { doc.PrepareThumbnail(); });
        // The slices of one idle drawing after an edit: how long the window
        // stops for each.
        edit();
        std::vector<double> slices;
        for (bool done = false; !done;) {
            const auto t = std::chrono::steady_clock::now();
            done = doc.PrepareThumbnail(kvoThumbnailOnIdle::kSliceSeconds);
            slices.push_back(Seconds(t));
        }
        longestSlice = *std::max_element(slices.begin(), slices.end());
        slice = Median(slices);
    }
    int pictures = 0, pictureObjects = 0;
    {
        kvoDocument doc;
        ok = ok && doc.OnOpenDocument(path.c_str());
        pictures = doc.GetImagePool()->GetCount();
        kvoPaper* page = doc.GetCanvas()->GetPage(0);
        for (int i = 0; page && i < page->GetChildCount(); ++i)
            if (kvoGraphicObject* child = page->GetChild(i); child && (child->GetKind() & KVO_KIND_PICTURE_BIT))
                ++pictureObjects;
    }
    open = MedianSeconds([&] {
        kvoDocument doc;
        ok = ok && doc.OnOpenDocument(path.c_str());
    });
    if (!ok) {
        std::fprintf(stderr, "save or open failed\n");
        return 1;
    }

    Info("picture objects on the page", pictureObjects, "");
    Info("  pictures they show (in the file)", pictures, "");
    Line("save after a second idle, fresh", Median(freshSave), "s", kSaveGoal);
    Info("  rounds whose save found it unfinished", unfinished, "");
    Info("  the idle time its thumbnail takes", Median(drawnAfter), "s");
    Line("  the longest it held the window", Median(freshHold), "s", kFrame);
    Info("    the worst round", *std::max_element(freshHold.begin(), freshHold.end()), "s");
    Line("opened, edited and saved at once", Median(freshEdited), "s", kSaveGoal);
    Info("  its slowest round", *std::max_element(freshEdited.begin(), freshEdited.end()), "s");
    Info("a page made and saved at once, fresh", Median(freshMade), "s");
    Line("open, fresh process", Median(fresh), "s", kOpenGoal);
    Info("save after a second idle, same proc.", save, "s");
    Line("save straight after an edit, same p.", worst, "s", kSaveGoal);
    Info("  its slowest round", worstSlowest, "s");
    Info("  of which the thumbnail alone", thumbnail, "s");
    Info("the canvas recorded to see it shows", check, "s");
    Info("an idle slice, median", slice, "s");
    Line("  the longest slice", longestSlice, "s", kFrame);
    Info("open, same process", open, "s");
    Info("  pages first touched by the open", double(freshFaults), "");
    Info("  peak memory of the opening process", freshPeak, "MiB");
    Info("opening process start to exit", Median(wall), "s");
    Info("  before main (loading, linking)", Median(beforeMain), "s");
    Info("  Qt's start", Median(qtStart), "s");
    Info("  after the open (closing, exit)", Median(afterOpen), "s");
    std::printf("load %.1f\n", LoadAverage());
    return 0;
}
