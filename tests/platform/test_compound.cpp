/*
 * Checks compound files in both directions: what this code writes must be readable by the gsf tool
 * and by Python's olefile, and what gsf writes must be readable here. The other tests cover flat
 * files opened by conversion, opens and commits that have to fail, and writes at different
 * positions in one stream. Contents come from seeded patterns, so a test can generate the expected
 * bytes again instead of keeping them. A written root is committed and then released before
 * another reader opens its path.
 */
#include "platform/io/CompoundFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>

#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace {

// The same size and seed give the same bytes on every platform, because the standard fixes the
// output of std::mt19937. Different seeds keep two streams apart, so mixed-up contents would show.
std::vector<BYTE> pattern(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<BYTE> v(n);
    for (auto& b : v)
        b = BYTE(rng());
    return v;
}

// Runs a tool and returns its standard output; the test fails when the tool
// is missing or fails.
QByteArray run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        // ADD_FAILURE and EXPECT work in a function that returns a value, ASSERT does not. The
        // test therefore goes on with an empty result.
        ADD_FAILURE() << program.toStdString() << " is not installed";
        return {};
    }
    if (!input.isEmpty())
        p.write(input);
    // The tool sees the end of its input here; one that reads until then would otherwise wait for
    // more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Reads from the start wherever the position was, and leaves the position at the end.
std::vector<BYTE> readAll(CFile& f)
{
    std::vector<BYTE> v(size_t(f.GetLength()));
    f.SeekToBegin();
    EXPECT_EQ(f.Read(v.data(), UINT(v.size())), v.size());
    return v;
}

void writeStream(CStorage& st, const char* name, const std::vector<BYTE>& data)
{
    auto s = st.CreateStream(name);
    s->Write(data.data(), UINT(data.size()));
}

} // namespace

// The parameter is the length of the "Contents" stream in bytes.
class CompoundSizes : public ::testing::TestWithParam<size_t> {};

TEST_P(CompoundSizes, IndependentReadersSeeWhatWeWrote)
{
    TempDir dir;
    const std::string path = dir.path("doc.kzb");
    const auto contents = pattern(GetParam(), 1);
    // The compound format keeps streams shorter than 4096 bytes in a shared mini stream. 3000
    // bytes fall below that limit and the sizes for "Contents" lie above it, so one file exercises
    // both layouts.
    const auto inner = pattern(3000, 2);
    {
        // The block releases the root before the outside programs open the file.
        std::unique_ptr<CRootStorage> root;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE, root), S_OK);
        writeStream(*root, "Contents", contents);
        CStorage* sub = root->CreateStorage("Item 1");
        ASSERT_NE(sub, nullptr);
        writeStream(*sub, "Data", inner);
        ASSERT_EQ(root->Commit(), S_OK);
    }
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);

    const QString qpath = QString::fromStdString(path);
    QByteArray listing = run("gsf", {"list", qpath});
    EXPECT_TRUE(listing.contains("Contents")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("Item 1/Data")) << listing.toStdString();
    QByteArray cat = run("gsf", {"cat", qpath, "Contents"});
    EXPECT_TRUE(cat == QByteArray(reinterpret_cast<const char*>(contents.data()), qsizetype(contents.size())));

    // Prints path, length and SHA-1 of each stream, sorted so that the order of the directory
    // entries in the file does not matter.
    const char* script =
        "import olefile, sys, hashlib\n"
        "ole = olefile.OleFileIO(sys.argv[1])\n"
        "for e in sorted(ole.listdir(streams=True, storages=False)):\n"
        "    print('/'.join(e), len(ole.openstream(e).read()), hashlib.sha1(ole.openstream(e).read()).hexdigest())\n";
    QByteArray py = run("/usr/bin/python3", {"-c", script, qpath});
    auto sha = [](const std::vector<BYTE>& v) {
        return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())),
                                        QCryptographicHash::Sha1).toHex();
    };
    // For the 10,000-byte case the first line is "Contents 10000 " and 40 hex digits. "Contents"
    // sorts before "Item 1/Data", as in the script's output.
    const QByteArray want = "Contents " + QByteArray::number(qulonglong(contents.size())) + " " + sha(contents) + "\n" +
                            "Item 1/Data 3000 " + sha(inner) + "\n";
    EXPECT_EQ(py.toStdString(), want.toStdString());

    // And we read it back ourselves, names matched without case.
    std::unique_ptr<CRootStorage> back;
    ASSERT_EQ(StgOpenStorage(path.c_str(), STGM_READ, back), S_OK);
    auto s = back->OpenStream("CONTENTS");
    ASSERT_TRUE(s);
    EXPECT_EQ(readAll(*s), contents);
    CStorage* sub = back->OpenStorage("item 1");
    ASSERT_NE(sub, nullptr);
    auto d = sub->OpenStream("data");
    ASSERT_TRUE(d);
    EXPECT_EQ(readAll(*d), inner);
}

// Each size becomes a test of its own, numbered /0 to /2 in this order.
INSTANTIATE_TEST_SUITE_P(Sizes, CompoundSizes, ::testing::Values(10'000, 100'000, 5'000'000));

TEST(CompoundFile, ReadsAFileMadeByAnotherWriter)
{
    TempDir dir;
    // One stream above the 4096-byte limit of the mini stream and one below it.
    const auto a = pattern(70'000, 3), b = pattern(100, 4);
    QDir(QString::fromStdString(dir.root())).mkpath("src/Sub");
    {
        // The temporary ofstream is destroyed at the end of the statement, which flushes and
        // closes the file before gsf reads it.
        std::ofstream(dir.path("src/Contents"), std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
        std::ofstream(dir.path("src/Sub/Small"), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    const std::string path = dir.path("other.ole");
    QProcess p;
    // Relative arguments are resolved from src, so the entries are called "Contents" and "Sub"
    // with no folders before them.
    p.setWorkingDirectory(QString::fromStdString(dir.path("src")));
    p.start("gsf", {"createole", QString::fromStdString(path), "Contents", "Sub"});
    ASSERT_TRUE(p.waitForStarted(10000)) << "gsf is not installed";
    p.waitForFinished(60000);
    ASSERT_EQ(p.exitCode(), 0);

    std::unique_ptr<CRootStorage> root;
    ASSERT_EQ(StgOpenStorage(path.c_str(), STGM_READ, root), S_OK);
    auto names = root->EnumElements();
    // Only direct children count: "Small" lies inside "Sub".
    ASSERT_EQ(names.size(), 2u);
    auto s = root->OpenStream("Contents");
    ASSERT_TRUE(s);
    EXPECT_EQ(readAll(*s), a);
    CStorage* sub = root->OpenStorage("Sub");
    ASSERT_NE(sub, nullptr);
    auto small = sub->OpenStream("Small");
    ASSERT_TRUE(small);
    EXPECT_EQ(readAll(*small), b);
}

TEST(CompoundFile, FlatFilesConvertWithoutBeingTouched)
{
    TempDir dir;
    const std::string path = dir.path("flat.kzb");
    const auto bytes = pattern(5000, 5);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    // S_FALSE means that the file exists but is not a compound file; a missing one gives
    // STG_E_FILENOTFOUND.
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_FALSE);
    std::unique_ptr<CRootStorage> root;
    EXPECT_EQ(StgOpenStorage(path.c_str(), STGM_READ, root), STG_E_FILEALREADYEXISTS);
    // Conversion presents the bytes of the flat file as a stream named "contents".
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CONVERT | STGM_TRANSACTED | STGM_SHARE_DENY_NONE | STGM_READWRITE, root), S_OK);
    auto s = root->OpenStream("contents");
    ASSERT_TRUE(s);
    EXPECT_EQ(readAll(*s), bytes);
    // Released without Commit, and before the comparison, so that anything written on release
    // would show up as well.
    root.reset();

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<BYTE> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, bytes) << "opening must not rewrite the file";
}

TEST(CompoundFile, FailuresLeaveTheGoodFileInPlace)
{
    TempDir dir;
    const std::string path = dir.path("doc.kzb");
    {
        std::unique_ptr<CRootStorage> root;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE, root), S_OK);
        writeStream(*root, "Contents", pattern(1000, 6));
        ASSERT_EQ(root->Commit(), S_OK);
    }
    std::unique_ptr<CRootStorage> root;
    // Without STGM_CREATE an existing file is refused, not overwritten.
    EXPECT_EQ(StgCreateDocfile(path.c_str(), STGM_READWRITE, root), STG_E_FILEALREADYEXISTS);
    ASSERT_EQ(StgOpenStorage(path.c_str(), STGM_READ, root), S_OK);
    // The write to a storage opened for reading is not checked here; the refusal is expected from
    // Commit.
    writeStream(*root, "Contents", pattern(10, 7));
    EXPECT_EQ(root->Commit(), STG_E_ACCESSDENIED);

    // Opening again replaces the changed storage, so the next read shows what is on disk: 1000
    // bytes, not 10.
    ASSERT_EQ(StgOpenStorage(path.c_str(), STGM_READ, root), S_OK);
    EXPECT_EQ(readAll(*root->OpenStream("Contents")), pattern(1000, 6));

    // Damaged files: a compound signature over garbage, and a cut-off file.
    const std::string damaged = dir.path("damaged.kzb");
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 700 bytes keep the signature and the 512-byte header, but the 1000-byte stream alone is
        // longer than that, so data must be missing.
        std::ofstream(damaged, std::ios::binary).write(all.data(), 700);
    }
    EXPECT_TRUE(FAILED(StgOpenStorage(damaged.c_str(), STGM_READ, root)));
    // root held an open storage before the call; a failed open has to clear it.
    EXPECT_FALSE(root);
    EXPECT_EQ(StgOpenStorage(dir.path("none.kzb").c_str(), STGM_READ, root), STG_E_FILENOTFOUND);
    EXPECT_EQ(StgIsStorageFile(dir.path("none.kzb").c_str()), STG_E_FILENOTFOUND);
}

// A stream written over, across and past its end holds what a file would.
TEST(CompoundFile, AStreamIsWrittenOverAcrossAndPastItsEnd)
{
    std::unique_ptr<CRootStorage> root;
    TempDir dir;
    ASSERT_EQ(StgCreateDocfile(dir.path("s.kzb").c_str(), STGM_CREATE | STGM_READWRITE, root), S_OK);
    auto s = root->CreateStream("Contents");
    auto put = [&](const char* text) { s->Write(text, UINT(std::strlen(text))); };
    put("abcdefghij");
    // "XYZ" replaces "efg" and leaves the position at 7. "1234" then covers "hij" and adds one
    // byte, for a length of 11. Seeking 2 past the end gives 13, and "!!" ends at 15 with two zero
    // bytes in the gap.
    s->Seek(4, CFile::begin);
    put("XYZ");
    EXPECT_EQ(s->GetPosition(), 7u);
    put("1234");
    s->Seek(2, CFile::end);
    put("!!");
    // The length is given because the text contains zero bytes, where a plain C string would end.
    const std::string expected("abcdXYZ1234\0\0!!", 15);
    const std::vector<BYTE> got = readAll(*s);
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);
    EXPECT_EQ(s->GetPosition(), 15u);
}
