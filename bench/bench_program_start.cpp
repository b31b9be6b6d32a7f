// Times the start of the program as a user starts it, under the offscreen
// platform: from the process started until it holds its shared block,
// which it makes once its libraries are loaded and Qt is up, before any
// window; the median of seven starts after a warm one, each ended by
// killing the process. The libraries the program loads are counted beside.
//   bench_program_start [PROGRAM]   (by default brinkelt beside the bench)

#include "platform/system/SharedMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* const kBlockName = "_TolbreckWemblorDesignerVer3.0_";
constexpr int kRounds = 7;

double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// Seconds until the block is held; negative when it never is.
double StartOnce(const QString& program, const QString& root)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRINKELT_ROOT", root);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BRINKELT_MESSAGEBOX_RECORD", root + "/messageboxes.txt");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    // A blank document, as the desktop entry for a new flyer starts it.
    p.start(program, {"-b"});
    if (!p.waitForStarted(60000))
        return -1;
    double seconds = -1;
    while (t.elapsed() < 60000 && p.state() == QProcess::Running) {
        NamedSharedMemory block;
        if (block.OpenExisting(kBlockName, 524)) {
            seconds = double(t.nsecsElapsed()) / 1e9;
            break;
        }
        QThread::usleep(500);
    }
    p.kill();
    p.waitForFinished(10000);
    // The block a killed program leaves is taken down by its last opener.
    NamedSharedMemory cleanup;
    cleanup.OpenExisting(kBlockName, 524);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString program =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath() + "/../app/brinkelt";
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "no program at %s\n", program.toLocal8Bit().constData());
        return 1;
    }
    // The block is named after the data root: this process looks for the
    // one of the program's root.
    QTemporaryDir root;
    qputenv("BRINKELT_ROOT", root.path().toLocal8Bit());
    std::vector<double> starts;
    for (int i = 0; i <= kRounds; ++i) {
        const double s = StartOnce(program, root.path());
        if (s < 0) {
            std::fprintf(stderr, "the program did not start\n");
            return 1;
        }
        if (i > 0)
            starts.push_back(s);
    }
    std::sort(starts.begin(), starts.end());
    QProcess ldd;
    ldd.start("ldd", {program});
    ldd.waitForFinished(30000);
    const QList<QByteArray> libraries = ldd.readAllStandardOutput().split('\n');
    const auto count = std::count_if(libraries.begin(), libraries.end(), [](const QByteArray& l) { return l.contains("=>"); });
    const auto gdal = std::count_if(libraries.begin(), libraries.end(), [](const QByteArray& l) { return l.contains("gdal"); });
    std::printf("program start until its shared block, median of %d after a warm one: %.3f s (%.3f-%.3f); load %.1f\n",
                kRounds, starts[starts.size() / 2], starts.front(), starts.back(), LoadAverage());
    std::printf("libraries loaded: %lld, of them GDAL: %lld\n", (long long)count, (long long)gdal);
    return 0;
}
