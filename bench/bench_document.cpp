// Times saving and loading generated documents of 1,000 and 10,000 objects
// (mixed kinds and fills over ten pages), and one of 100 pictures of
// 3000 x 2000 pixels, and reports the peak memory of the process
// after each step.

#include "BenchSupport.h"
#include "KzbDump.h"
#include "KzbGenerate.h"

#include "drawing/model/kvoDocument.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Peak resident size so far, in MiB (Linux reports KiB).
double PeakMiB()
{
    // The peak is a high-water mark for the whole process and never falls, so a later row includes
    // whatever earlier runs reached. For example, 204800 KiB is returned as 200.0.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

// Each run generates a document, saves it, then loads the file into a second document and checks
// the object count before printing a row. A failed save or load ends the program with 1.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The folder and the files saved in it are removed when this goes out of scope, on the early
    // returns too.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    struct Run {
        int objects;
        int pictures;
    };
    std::printf("%8s %8s %8s %10s %10s %10s %10s %12s\n", "objects", "pictures", "made", "build s", "save s",
                "load s", "file MiB", "peak MiB");
    for (const Run run : {Run{1000, 0}, Run{10000, 0}, Run{0, 100}}) {
        const int objects = run.objects;
        // Both counts go into the name, so each run has its own file: the last one writes
        // bench-0-100.kzb.
        const std::string path =
            (dir.path() + QStringLiteral("/bench-%1-%2.kzb").arg(objects).arg(run.pictures)).toStdString();
        int made = 0;
        double build = 0, save = 0, load = 0;
        {
            // This document lives only in this block, so it is gone before the load is timed.
            kvoDocument doc;
            doc.Initialize();
            auto t = std::chrono::steady_clock::now();
            kzb::GenerateOptions options;
            options.objects = objects;
            options.pages = 10;
            options.seed = 1;
            options.pictures = run.pictures;
            if (run.pictures) {
                options.pictureWidth = 3000;
                options.pictureHeight = 2000;
            }
            made = kzb::Generate(doc, options);
            build = Seconds(t);
            t = std::chrono::steady_clock::now();
            if (!doc.OnSaveDocument(path.c_str())) {
                std::fprintf(stderr, "save failed\n");
                return 1;
            }
            save = Seconds(t);
        }
        {
            kvoDocument doc;
            auto t = std::chrono::steady_clock::now();
            // The count runs only after a successful open and falls inside the timed span, so the
            // load figure includes walking the loaded objects.
            if (!doc.OnOpenDocument(path.c_str()) || kzb::CountObjects(doc) != made) {
                std::fprintf(stderr, "load failed\n");
                return 1;
            }
            load = Seconds(t);
        }
        const double fileMiB = double(QFileInfo(QString::fromStdString(path)).size()) / (1024.0 * 1024.0);
        std::printf("%8d %8d %8d %10.3f %10.3f %10.3f %10.1f %12.1f\n", objects, run.pictures, made, build, save,
                    load, fileMiB, PeakMiB());
    }
    return 0;
}
