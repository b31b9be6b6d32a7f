// Save and open of a generated 10,000-object document (ten pages of every
// kind), each figure beside its goal: save and open in one process, open in
// a fresh process and the peak memory of that process, and the share of a
// save that goes to the thumbnail. Run with --open FILE, the program is the
// fresh process: it opens the file and prints its own figures; --save FILE
// only writes the document, for profiling the fresh open by hand.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoDocument.h"
#include "platform/image/CDib.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// Goals.
constexpr double kSaveGoal = 0.15;
constexpr double kOpenGoal = 0.15;
constexpr double kFreshOpenGoal = 0.30;


bool SaveGenerated(kvoDocument& doc, const char* path)
{
    doc.Initialize();
    kzb::GenerateOptions options;
    options.objects = 10000;
    options.pages = 10;
    options.seed = 1;
    kzb::Generate(doc, options);
    return doc.OnSaveDocument(path);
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
    if (argc == 3 && std::strcmp(argv[1], "--save") == 0) {
        kvoDocument doc;
        return SaveGenerated(doc, argv[2]) ? 0 : 1;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::string path = dir.filePath(QStringLiteral("bench-10000.kzb")).toStdString();
    const int repeat = 5;
    double save = 0, open = 0, thumbnail = 0;
    {
        kvoDocument doc;
        bool ok = SaveGenerated(doc, path.c_str());
        save = Best(repeat, [&] { ok = ok && doc.OnSaveDocument(path.c_str()); });
        if (!ok) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        thumbnail = Best(repeat, [&] {
            std::unique_ptr<CDib> made(doc.MakeThumbnail(doc.GetCanvas()->GetPage(0), kvoDocument::kThumbnailSize,
                                                         kvoDocument::kThumbnailSize));
        });
    }
    {
        bool ok = true;
        open = Best(repeat, [&] {
            kvoDocument doc;
            ok = ok && doc.OnOpenDocument(path.c_str());
        });
        if (!ok) {
            std::fprintf(stderr, "open failed\n");
            return 1;
        }
    }
    // Each run's open, and the medians of where its whole life went.
    std::vector<double> fresh, wall, beforeMain, qtStart, afterOpen;
    double freshPeak = 0;
    long freshFaults = 0;
    for (int i = 0; i < repeat; ++i) {
        QProcess child;
        const long long started = Now();
        child.start(QString::fromLocal8Bit(argv[0]),
                    {QStringLiteral("--open"), QString::fromStdString(path), QString::number(started)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            std::fprintf(stderr, "fresh open failed\n");
            return 1;
        }
        wall.push_back(double(Now() - started) / 1e9);
        double seconds = 0, peak = 0, before = 0, qt = 0;
        long faults = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %ld %lf %lf", &seconds, &peak, &faults,
                        &before, &qt) != 5)
            return 1;
        fresh.push_back(seconds);
        beforeMain.push_back(before);
        qtStart.push_back(qt);
        afterOpen.push_back(wall.back() - before - qt - seconds);
        freshPeak = std::max(freshPeak, peak);
        freshFaults = std::max(freshFaults, faults);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("10,000 objects on 10 pages, best of %d\n", repeat);
    Line("save", save, "s", kSaveGoal);
    Info("  of which the thumbnail alone", thumbnail, "s");
    Line("open, same process", open, "s", kOpenGoal);
    Line("open, fresh process", *std::min_element(fresh.begin(), fresh.end()), "s", kFreshOpenGoal);
    Info("  median of the fresh opens", median(fresh), "s");
    Info("  pages first touched by the open", double(freshFaults), "");
    Info("  peak memory of the fresh process", freshPeak, "MiB");
    Info("fresh process start to exit, median", median(wall), "s");
    Info("  before main (loading, linking)", median(beforeMain), "s");
    Info("  Qt's start", median(qtStart), "s");
    Info("  after the open (closing, exit)", median(afterOpen), "s");
    return 0;
}
