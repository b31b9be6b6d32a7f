// The first start's seeding of the program's own set into an empty common
// data folder, beside `cp -r` of the same tree, and a later start, which
// reads only the list of what was seeded; with the set's size.
#include "BenchSupport.h"
#include "StarterSet.h"

#include "app/qelStarterSet.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir set;
    if (!starterset::Generate(set.path(), QStringLiteral(BRINKELT_SOURCE_DIR "/resources/commondata")))
        return 1;
    qint64 bytes = 0;
    int files = 0;
    for (QDirIterator it(set.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        bytes += QFileInfo(it.next()).size();
        ++files;
    }
    std::printf("set: %d files, %.2f MiB\n", files, double(bytes) / (1024.0 * 1024.0));

    constexpr int kRepeat = 5;
    const double seed = Best(kRepeat, [&] {
        QTemporaryDir common;
        SeedStarterSet(FromQString(set.path()), FromQString(common.path()));
    });
    const double copy = Best(kRepeat, [&] {
        QTemporaryDir common;
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), set.path() + "/.", common.path()});
    });
    QTemporaryDir seeded;
    SeedStarterSet(FromQString(set.path()), FromQString(seeded.path()));
    const double again = Best(kRepeat, [&] { SeedStarterSet(FromQString(set.path()), FromQString(seeded.path())); });
    std::printf("first-start seeding: %.1f ms\ncp -r of the same tree: %.1f ms\nlater start: %.3f ms\n",
                seed * 1000, copy * 1000, again * 1000);
    return 0;
}
