// Saved documents keep their exact bytes: generated pages of every kind of
// object and fill, with pictures in the pool, saved now equal the files saved
// before the save and open paths were made faster (kept gzipped in data/),
// both straight from the generator and after an open and a save again.

#include "drawing/model/kvoDocument.h"
#include "platform/io/Gzip.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Reference {
    const char* fixture;
    QStringList generate;
};

const Reference kReferences[] = {
    {"seed1.kzb.gz", {"--objects", "120", "--pages", "3", "--seed", "1", "--pictures", "4"}},
    // Rows padded to four bytes, pictures larger than one deflate block.
    {"seed7.kzb.gz",
     {"--objects", "120", "--pages", "2", "--seed", "7", "--pictures", "5", "--picture-width", "301",
      "--picture-height", "23"}},
};

std::string TempPath(const std::string& name)
{
    return std::string(std::getenv("BRINKELT_ROOT")) + "/" + name;
}

QByteArray ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Unpacked(const char* fixture)
{
    const QByteArray packed = ReadAll(std::string(BRINKELT_TEST_DATA_DIR) + "/" + fixture);
    std::vector<BYTE> out;
    if (!Gzip::Decompress(reinterpret_cast<const BYTE*>(packed.constData()), size_t(packed.size()), out, 64 << 20))
        return {};
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

// Equal, or where the first difference lies.
::testing::AssertionResult SameBytes(const QByteArray& expected, const QByteArray& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                         << ", first difference at byte " << at;
}

} // namespace

TEST(SavedBytes, GeneratedDocumentsEqualTheReferenceFiles)
{
    for (const Reference& ref : kReferences) {
        SCOPED_TRACE(ref.fixture);
        const QByteArray expected = Unpacked(ref.fixture);
        ASSERT_FALSE(expected.isEmpty());
        const std::string out = TempPath("generated.kzb");
        QProcess p;
        p.start(KZBTOOL_PATH, QStringList{"generate"} + ref.generate + QStringList{"-o", QString::fromStdString(out)});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_TRUE(SameBytes(expected, ReadAll(out)));
    }
}

TEST(SavedBytes, OpenedAndSavedAgainTheFileIsUnchanged)
{
    for (const Reference& ref : kReferences) {
        SCOPED_TRACE(ref.fixture);
        const QByteArray expected = Unpacked(ref.fixture);
        ASSERT_FALSE(expected.isEmpty());
        const std::string in = TempPath("reference.kzb"), out = TempPath("saved-again.kzb");
        QFile f(QString::fromStdString(in));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(expected), expected.size());
        f.close();
        kvoDocument doc;
        ASSERT_TRUE(doc.OnOpenDocument(in.c_str())) << doc.GetErrorMessage().GetString();
        ASSERT_TRUE(doc.GetWarningMessage().IsEmpty());
        ASSERT_TRUE(doc.OnSaveDocument(out.c_str())) << doc.GetErrorMessage().GetString();
        EXPECT_TRUE(SameBytes(expected, ReadAll(out)));
    }
}
