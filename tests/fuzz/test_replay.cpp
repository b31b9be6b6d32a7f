// Every stored fuzz corpus file and every regression input goes through its
// target again: under the sanitizers, no input may crash, hang or report.

#include "fuzz/targets/FuzzTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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

TEST(FuzzReplay, EveryStoredInputPassesItsTarget)
{
    for (const fuzz::Target& target : fuzz::AllTargets()) {
        QStringList inputs = InputsOf(QString(BRINKELT_FUZZ_CORPUS_DIR "/") + target.name);
        inputs << InputsOf(QString(BRINKELT_FUZZ_REGRESSIONS_DIR "/") + target.name);
        EXPECT_FALSE(inputs.isEmpty()) << target.name << " has no stored input";
        for (const QString& path : inputs) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray bytes = f.readAll();
            SCOPED_TRACE(path.toStdString());
            target.run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        }
    }
}
