// Floor-plan archives: the payload layout, gzip streams that outside tools
// accept, imports that never write outside the plan folder, and exports
// that keep an old archive when they fail.

#include "RunTool.h"

#include "library/qelFloorPlanArchive.h"
#include "platform/io/Gzip.h"
#include "platform/system/FileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>


#include <string>

using namespace FloorPlanArchive;

namespace {

QString Q(const CString& s) { return ToQString(s); }
CString C(const QString& s) { return FromQString(s); }

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string U32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// A payload of raw fields, as a hostile archive may hold them.
std::string Field(const std::string& name, const std::string& data)
{
    return U32(uint32_t(name.size())) + name + U32(uint32_t(data.size())) + data;
}

std::string Packed(const std::string& payload)
{
    std::vector<BYTE> out;
    EXPECT_TRUE(Gzip::Compress(reinterpret_cast<const BYTE*>(payload.data()), payload.size(), out));
    return std::string(out.begin(), out.end());
}

class FloorPlanArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString plans() const { return dir.path() + "/間取り図"; }
    QString Plan(const QString& name)
    {
        const QString folder = plans() + "/" + name;
        QDir().mkpath(folder);
        return folder;
    }
};

} // namespace

TEST_F(FloorPlanArchiveTest, ExportWritesTheFilesAsOneGzipPayloadThatOutsideToolsRead)
{
    const QString plan = Plan("Sample");
    WriteBytes(plan + "/a.qvt", QByteArray("0123456789"));
    WriteBytes(plan + "/物件.rpz", QByteArray());
    const QString archive = dir.path() + "/Sample.fqvt";
    ASSERT_EQ(ExportFloorPlanArchive(C(archive), C(plan)), ExportResult::Ok);

    bool ok = false;
    const QString tested = RunTool("gzip", {"-t", archive}, &ok);
    EXPECT_TRUE(ok) << tested.toStdString();
    QProcess gunzip;
    gunzip.start("gunzip", {"-c", archive});
    ASSERT_TRUE(gunzip.waitForFinished(60000));
    const QByteArray payload = gunzip.readAllStandardOutput();
    // 4 + (4 + 5 + 4 + 10) + (4 + 8 + 4 + 0): 物件 is four bytes in code page 932.
    ASSERT_EQ(payload.size(), 43);
    std::vector<Entry> entries;
    ASSERT_TRUE(ReadPayload(reinterpret_cast<const BYTE*>(payload.constData()), size_t(payload.size()), entries));
    ASSERT_EQ(entries.size(), 2u);
    for (const Entry& e : entries) {
        if (e.name == "a.qvt")
            EXPECT_EQ(e.data, "0123456789");
        else
            EXPECT_EQ(Q(e.name), QStringLiteral("物件.rpz"));
    }
    if (!QStandardPaths::findExecutable("7z").isEmpty()) {
        const QString seven = RunTool("7z", {"t", archive}, &ok);
        EXPECT_TRUE(ok) << seven.toStdString();
    }
}

TEST_F(FloorPlanArchiveTest, ALargePlanPacksAsOneGzipOfItsPayloadAndComesBackWhole)
{
    // Files larger than the packer's buffers, one that compresses and one
    // that does not: the archive is the very gzip stream of the payload.
    const QString plan = Plan("Large");
    QByteArray metafile;
    for (int i = 0; metafile.size() < 600 * 1024; ++i)
        metafile += QByteArray::number(i) + " LINETO ";
    QByteArray work(300 * 1024, '\0');
    uint32_t x = 7;
    for (char& c : work) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    WriteBytes(plan + "/1F.qvt", metafile);
    WriteBytes(plan + "/Large.rpz", work);
    const QString archive = dir.path() + "/Large.fqvt";
    ASSERT_EQ(ExportFloorPlanArchive(C(archive), C(plan)), ExportResult::Ok);
    std::vector<Entry> entries;
    ASSERT_EQ(CollectPlanFolder(C(plan), entries), ExportResult::Ok);
    const std::string packed = Packed(WritePayload(entries));
    EXPECT_TRUE(ReadBytes(archive) == QByteArray::fromStdString(packed));

    // The gzip trailer's size only sizes the first buffer: a trailer that
    // lies either way still unpacks the whole plan.
    for (const uint32_t claimed : {0u, 12u, 0xFFFFFFF0u}) {
        std::string lying = packed;
        for (int i = 0; i < 4; ++i)
            lying[lying.size() - 4 + size_t(i)] = char((claimed >> (8 * i)) & 0xFF);
        WriteBytes(dir.path() + "/lying.fqvt", QByteArray::fromStdString(lying));
        const QString target = plans() + "/Lying" + QString::number(claimed);
        // gzip checks the size in its trailer: a wrong one is a damaged stream.
        EXPECT_EQ(ImportFloorPlanArchive(C(dir.path() + "/lying.fqvt"), C(target), C("Lying")), ImportResult::Damaged)
            << claimed;
        EXPECT_FALSE(QFile::exists(target)) << claimed;
    }
    const QString target = plans() + "/Back";
    ASSERT_EQ(ImportFloorPlanArchive(C(archive), C(target), C("Back")), ImportResult::Ok);
    EXPECT_TRUE(ReadBytes(target + "/1F.qvt") == metafile);
    EXPECT_TRUE(ReadBytes(target + "/Back.rpz") == work);
}

TEST_F(FloorPlanArchiveTest, ImportIntoAFreeFolderNameRenamesTheWorkFile)
{
    const QString source = Plan("Sample");
    WriteBytes(source + "/1F.qvt", QByteArray("plan"));
    WriteBytes(source + "/Old.RPZ", QByteArray("work"));
    const QString archive = dir.path() + "/Sample.fqvt";
    ASSERT_EQ(ExportFloorPlanArchive(C(archive), C(source)), ExportResult::Ok);

    // Sample exists, so does Sample(2): the plan becomes Sample(3).
    Plan("Sample(2)");
    const CString base = C(plans() + "/Sample");
    ASSERT_EQ(GetUniqueFolderNumber(base), 3);
    EXPECT_EQ(GetUniqueFolderNumber(C(plans() + "/New")), 1);
    const QString target = plans() + "/Sample(3)";
    ASSERT_EQ(ImportFloorPlanArchive(C(archive), C(target), C("Sample(3)")), ImportResult::Ok);
    EXPECT_EQ(ReadBytes(target + "/Sample(3).rpz"), QByteArray("work"));
    EXPECT_EQ(ReadBytes(target + "/1F.qvt"), QByteArray("plan"));
    EXPECT_FALSE(QFile::exists(target + "/Old.RPZ"));
}

TEST_F(FloorPlanArchiveTest, DamagedOrHostileArchivesWriteNothing)
{
    const std::string plain = Field("a.rpz", "x");
    const std::string longName(kMaxNameBytes + 1, 'n');
    struct Case {
        const char* what;
        std::string bytes;  // the archive file as it stands
        ImportResult result;
    };
    const Case cases[] = {
        {"not gzip", U32(1) + plain, ImportResult::Damaged},
        {"cut gzip stream", Packed(U32(1) + plain).substr(0, 12), ImportResult::Damaged},
        {"count above the entries", Packed(U32(2) + plain), ImportResult::Damaged},
        {"huge count", Packed(U32(0xFFFFFFFF) + plain), ImportResult::Damaged},
        {"data length past the end", Packed(U32(1) + U32(5) + "a.rpz" + U32(100) + "x"), ImportResult::Damaged},
        {"name length past the end", Packed(U32(1) + U32(200) + "a.rpz"), ImportResult::Damaged},
        {"parent folder", Packed(U32(1) + Field("..\\x.qvt", "x")), ImportResult::Damaged},
        {"slash", Packed(U32(2) + plain + Field("../x.qvt", "x")), ImportResult::Damaged},
        {"drive", Packed(U32(1) + Field("c:x.rpz", "x")), ImportResult::Damaged},
        {"dot dot", Packed(U32(1) + Field("..", "x")), ImportResult::Damaged},
        {"empty name", Packed(U32(1) + Field("", "x")), ImportResult::Damaged},
        {"name over 259 bytes", Packed(U32(1) + Field(longName + ".rpz", "x")), ImportResult::Damaged},
        {"zero byte in a name", Packed(U32(1) + Field(std::string("a\0.rpz", 6), "x")), ImportResult::Damaged},
        {"no work file", Packed(U32(1) + Field("1F.qvt", "x")), ImportResult::NoWorkFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.path() + "/bad.fqvt";
        WriteBytes(archive, QByteArray(c.bytes.data(), qsizetype(c.bytes.size())));
        const QString target = plans() + "/bad";
        EXPECT_EQ(ImportFloorPlanArchive(C(archive), C(target), C("bad")), c.result);
        if (c.result == ImportResult::Damaged)
            EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x.qvt"));
        EXPECT_FALSE(QFileInfo::exists(plans() + "/x.qvt"));
        DeleteFolderTree(C(target));
    }
}

namespace {

// A gzip file of head followed by zeros: members of 64 MiB of zeros each
// packed once and repeated, gigabytes of payload in a few megabytes.
std::string PackedWithZeros(const std::string& head, uint64_t zeros)
{
    constexpr size_t kBlock = size_t(64) << 20;
    std::vector<BYTE> block;
    EXPECT_TRUE(Gzip::Compress(std::vector<BYTE>(kBlock, 0).data(), kBlock, block));
    std::string out = Packed(head);
    for (; zeros >= kBlock; zeros -= kBlock)
        out.append(block.begin(), block.end());
    return out + (zeros ? Packed(std::string(size_t(zeros), '\0')) : std::string());
}

// The import run in a child process: its result, and the child's peak
// resident memory in megabytes (which starts from what the test process
// holds when it forks).
ImportResult ImportInChild(const QString& archive, const QString& target, const char* name, long& peakMegabytes)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(int(ImportFloorPlanArchive(C(archive), C(target), C(name))));
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
    peakMegabytes = usage.ru_maxrss / 1024;
    EXPECT_TRUE(WIFEXITED(status));
    return ImportResult(WEXITSTATUS(status));
}

} // namespace

// Archives whose sizes lie, or that hold more than a plan, are found out
// before their memory is taken or anything is written: a trailer stating
// 4 GiB, 2 MB holding an entry of 2 GiB or four of 511 MiB, entries each
// within the bound that together pass it, and thousands of empty files.
// Each is read within a gigabyte and says which it was.
TEST_F(FloorPlanArchiveTest, ArchivesStatingGigabytesAreRefusedWithinAGigabyte)
{
    std::string trailer = Packed(U32(2) + Field("plan.rpz", "work") + Field("1F.qvt", std::string(5000, 'q')));
    for (size_t i = trailer.size() - 4; i < trailer.size(); ++i)
        trailer[i] = char(0xFF);
    const uint64_t hugeEntry = uint64_t(2) << 30;
    const std::string entry = PackedWithZeros(U32(1) + U32(8) + "plan.rpz" + U32(uint32_t(hugeEntry)), hugeEntry);
    ASSERT_LT(entry.size(), size_t(4) << 20);
    // Each entry's zeros follow its header in the stream, members of zeros
    // packed once and repeated.
    auto zerosEntries = [](int count, uint64_t each) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            const std::string name = "p" + std::to_string(i) + ".rpz";
            const std::string head = (i == 0 ? U32(uint32_t(count)) : std::string()) + U32(uint32_t(name.size())) +
                                     name + U32(uint32_t(each));
            out += PackedWithZeros(head, each);
        }
        return out;
    };
    const std::string four = zerosEntries(4, uint64_t(511) << 20);
    ASSERT_LT(four.size(), size_t(8) << 20);
    const std::string two = zerosEntries(2, kMaxImportBytes / 2 + 1);
    std::string many = U32(kMaxImportEntries + 1);
    for (uint32_t i = 0; i <= kMaxImportEntries; ++i)
        many += Field("e" + std::to_string(i) + ".qvt", "");
    const struct {
        const char* what;
        std::string bytes;
        ImportResult result;
    } cases[] = {
        {"trailer stating 4 GiB", trailer, ImportResult::Damaged},
        {"2 GiB entry", entry, ImportResult::TooLarge},
        {"four entries of 511 MiB", four, ImportResult::TooLarge},
        {"two entries over the bound together", two, ImportResult::TooLarge},
        {"more files than a plan holds", Packed(many), ImportResult::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.path() + "/lying.fqvt";
        WriteBytes(archive, QByteArray(c.bytes.data(), qsizetype(c.bytes.size())));
        const QString target = plans() + "/lying";
        long peak = 0;
        EXPECT_EQ(ImportInChild(archive, target, "lying", peak), c.result);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_LT(peak, 1024);
    }
}

// On a disk with little room an import that would leave less than its
// spare is refused before anything is written, and one that fits comes in.
// The disk is a small tmpfs mounted in a mount namespace of the child's own,
// which needs the rights to make one: without them the test is skipped.
TEST_F(FloorPlanArchiveTest, AnImportTheDiskHasNoRoomForWritesNothing)
{
    constexpr int kNoRights = 120;
    const QString disk = dir.path() + "/small";
    ASSERT_TRUE(QDir().mkpath(disk));
    auto archiveOf = [&](const char* name, size_t bytes) {
        const std::string packed = PackedWithZeros(U32(1) + U32(8) + "plan.rpz" + U32(uint32_t(bytes)), bytes);
        const QString path = dir.path() + "/" + name + ".fqvt";
        WriteBytes(path, QByteArray(packed.data(), qsizetype(packed.size())));
        return path;
    };
    const QString fits = archiveOf("fits", size_t(4) << 20);
    const QString tooLarge = archiveOf("large", size_t(12) << 20);
    const pid_t pid = fork();
    if (pid == 0) {
        // 64 MiB of spare and 8 more: the 4 MiB plan fits, the 12 MiB one not.
        const std::string options = "size=" + std::to_string((kImportSpareBytes >> 20) + 8) + "m";
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", disk.toLocal8Bit().constData(), "tmpfs", 0, options.c_str()) != 0)
            _exit(kNoRights);
        const ImportResult refused = ImportFloorPlanArchive(C(tooLarge), C(disk + "/large"), C("large"));
        const bool nothingLeft = !QFileInfo::exists(disk + "/large");
        const ImportResult taken = ImportFloorPlanArchive(C(fits), C(disk + "/fits"), C("fits"));
        const bool whole = QFileInfo(disk + "/fits/fits.rpz").size() == qint64(4) << 20;
        _exit(refused == ImportResult::NoSpace && nothingLeft && taken == ImportResult::Ok && whole ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoRights)
        GTEST_SKIP() << "no rights to mount a small disk in a namespace of the test's own";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An entry as large as a plan's file may be still comes in whole.
TEST_F(FloorPlanArchiveTest, AnEntryAtTheBoundIsImported)
{
    const std::string archive = PackedWithZeros(U32(1) + U32(8) + "plan.rpz" + U32(uint32_t(kMaxEntryBytes)),
                                                kMaxEntryBytes);
    WriteBytes(dir.path() + "/large.fqvt", QByteArray(archive.data(), qsizetype(archive.size())));
    const QString target = plans() + "/large";
    long peak = 0;
    ASSERT_EQ(ImportInChild(dir.path() + "/large.fqvt", target, "large", peak), ImportResult::Ok);
    EXPECT_EQ(QFileInfo(target + "/large.rpz").size(), qint64(kMaxEntryBytes));
    EXPECT_LT(peak, 1024);
}

TEST_F(FloorPlanArchiveTest, ExportRefusesWhatThePayloadCannotCarryAndKeepsTheOldArchive)
{
    const QString archive = dir.path() + "/p.fqvt";
    WriteBytes(archive, QByteArray("old archive"));

    const QString empty = Plan("empty");
    EXPECT_EQ(ExportFloorPlanArchive(C(archive), C(empty)), ExportResult::EmptyFolder);
    EXPECT_EQ(ExportFloorPlanArchive(C(archive), C(plans() + "/missing")), ExportResult::EmptyFolder);

    const QString nested = Plan("nested");
    WriteBytes(nested + "/a.rpz", QByteArray("x"));
    QDir().mkpath(nested + "/sub");
    EXPECT_EQ(ExportFloorPlanArchive(C(archive), C(nested)), ExportResult::CannotRead);

    // A file of 4 GiB cannot be told in 32 bits, and one past the entry
    // bound would not import; sparse ones cost no disk.
    for (const qint64 size : {qint64(kMaxFileBytes), qint64(kMaxEntryBytes) + 1}) {
        const QString huge = Plan("huge");
        QFile big(huge + "/big.qvt");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        if (big.resize(size))
            EXPECT_EQ(ExportFloorPlanArchive(C(archive), C(huge)), ExportResult::CannotRead) << size;
        big.close();
        big.remove();
    }

    // The target folder cannot take the temporary file.
    const QString good = Plan("good");
    WriteBytes(good + "/a.rpz", QByteArray("x"));
    EXPECT_EQ(ExportFloorPlanArchive(C(dir.path() + "/no such folder/p.fqvt"), C(good)), ExportResult::PackFailed);

    EXPECT_EQ(ReadBytes(archive), QByteArray("old archive"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.fqvt"});
}

TEST_F(FloorPlanArchiveTest, FolderHelpersCopyAndDeleteWholeTrees)
{
    const QString source = Plan("A");
    WriteBytes(source + "/A.rpz", QByteArray("w"));
    QDir().mkpath(source + "/sub");
    WriteBytes(source + "/sub/x", QByteArray("y"));
    const QString target = plans() + "/B";
    ASSERT_TRUE(CopyFolderContents(C(source), C(target)));
    EXPECT_EQ(ReadBytes(target + "/A.rpz"), QByteArray("w"));
    EXPECT_EQ(ReadBytes(target + "/sub/x"), QByteArray("y"));
    EXPECT_FALSE(CopyFolderContents(C(plans() + "/missing"), C(plans() + "/C")));

    // A link inside the plan is removed, never what it points to.
    const QString outside = dir.path() + "/keep.txt";
    WriteBytes(outside, QByteArray("keep"));
    QFile::link(outside, target + "/link");
    ASSERT_TRUE(DeleteFolderTree(C(target + "/")));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(ReadBytes(outside), QByteArray("keep"));
    EXPECT_FALSE(DeleteFolderTree(C(target)));
}
