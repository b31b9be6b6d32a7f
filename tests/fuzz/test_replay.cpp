// Every stored fuzz corpus file and every regression input goes through its
// target again: under the sanitizers, no input may crash, hang or report.

#include "fuzz/targets/FuzzSupport.h"
#include "fuzz/targets/FuzzTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <string>

namespace {

QStringList InputsOf(const QString& folder)
{
    QStringList paths;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        paths << folder + "/" + name;
    return paths;
}

} // namespace

// Each target's stored inputs also show that it reaches its reader: a
// target whose inputs all stop short of it fuzzes nothing.
TEST(FuzzReplay, EveryStoredInputPassesItsTargetAndSomeReachItsReader)
{
    for (const fuzz::Target& target : fuzz::AllTargets()) {
        QStringList inputs = InputsOf(QString(BRINKELT_FUZZ_CORPUS_DIR "/") + target.name);
        inputs << InputsOf(QString(BRINKELT_FUZZ_REGRESSIONS_DIR "/") + target.name);
        EXPECT_FALSE(inputs.isEmpty()) << target.name << " has no stored input";
        const int64_t reachedBefore = fuzz::ReachedCount();
        for (const QString& path : inputs) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray bytes = f.readAll();
            SCOPED_TRACE(path.toStdString());
            target.run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        }
        EXPECT_GT(fuzz::ReachedCount(), reachedBefore) << target.name << ": no stored input reached its reader";
    }
}

namespace {

// The peak resident memory of one input through its target in a process of
// its own, in megabytes; -1 when the process failed.
long PeakMegabytesOf(const char* target, const QString& path)
{
    QProcess p;
    p.start(FUZZ_REPLAY_ONE_PATH, {target, path});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("peak-kb "))
            return line.mid(8).toLong() / 1024;
    return -1;
}

} // namespace

// Hostile pictures (Windows metafiles among them), workbooks, object files (which carry pictures), PDF
// pages and property lists are refused or read within a gigabyte, whatever
// their headers state or however many rows they hold: each measured in a
// process of its own.
TEST(FuzzReplay, HostileInputsPeakUnderAGigabyte)
{
    for (const char* target :
         {"picture", "picturefile", "tiffmodule", "workbook", "corrector", "objectfile", "pdf", "propertylist",
          "wmf"}) {
        for (const QString& path : InputsOf(QString(BRINKELT_FUZZ_REGRESSIONS_DIR "/") + target)) {
            const long peak = PeakMegabytesOf(target, path);
            EXPECT_GE(peak, 0) << path.toStdString();
            EXPECT_LT(peak, 1024) << path.toStdString();
        }
    }
}

// The common data's stores built to hold the program (views of endless
// rows, values a gigabyte long) end in a message well within 200 MB, each
// measured in a process of its own.
TEST(FuzzReplay, HostileStoresEndWithinTwoHundredMegabytes)
{
    for (const char* target : {"outlinestore", "linename"}) {
        for (const QString& path : InputsOf(QString(BRINKELT_FUZZ_REGRESSIONS_DIR "/") + target)) {
            const long peak = PeakMegabytesOf(target, path);
            EXPECT_GE(peak, 0) << path.toStdString();
            EXPECT_LT(peak, 200) << path.toStdString();
        }
    }
}
