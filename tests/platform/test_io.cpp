/*
 * Checks the file layer from the bottom up: files on disk and in memory, the archive that
 * serialises values into them, saving through a temporary file, and the helpers that prepare
 * memory. The archive tests look at the raw bytes as well as the values read back, so they fix the
 * stored format and not just the round trip. An archive buffers, so it has to be flushed before
 * the file below it is used directly, and the file is rewound before loading.
 */
#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"
#include "platform/io/CMemFile.h"
#include "platform/io/FreshPages.h"
#include "platform/io/SafeSave.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

TEST(CFile, ReadsWritesSeeksAndReportsCauses)
{
    TempDir dir;
    const CString path(dir.path("a.bin").c_str());
    {
        // The block closes the file before it is opened again for reading.
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        f.Write("abcdef", 6);
        EXPECT_EQ(f.GetLength(), 6u);
        // Writing inside the file replaces bytes and keeps the length: "abcdef" becomes "abXYef".
        f.Seek(2, CFile::begin);
        f.Write("XY", 2);
    }
    CFile f(path, CFile::modeRead);
    // Zeroed, so the 6 bytes read are followed by the terminator that EXPECT_STREQ needs.
    char buf[16] = {};
    // Asking for 16 bytes and getting 6 is no error; the count tells the caller where the file
    // ended.
    EXPECT_EQ(f.Read(buf, sizeof buf), 6u);
    EXPECT_STREQ(buf, "abXYef");
    // Seek returns the position from the start: 6 - 2 = 4, where the "e" is.
    EXPECT_EQ(f.Seek(-2, CFile::end), 4u);
    EXPECT_EQ(f.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 'e');
    EXPECT_EQ(f.GetFileName(), "a.bin");

    // A missing folder gives the same cause as a missing file, and a folder opened as a file gives
    // accessDenied.
    struct Case { std::string path; UINT flags; int cause; };
    const Case bad[] = {
        {dir.path("missing.bin"), CFile::modeRead, CFileException::fileNotFound},
        {dir.path("no/such/folder/x.bin"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {dir.root(), CFile::modeRead, CFileException::accessDenied},
    };
    for (const Case& c : bad) {
        try {
            CFile g(c.path.c_str(), c.flags);
            ADD_FAILURE() << "opened " << c.path;
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.path;
            EXPECT_FALSE(e.GetErrorMessage().IsEmpty());
        }
    }
    // The constructor throws on failure, while Open returns false and puts the cause into the
    // exception object it is given.
    CFile g;
    CFileException err;
    EXPECT_FALSE(g.Open(dir.path("missing.bin").c_str(), CFile::modeRead, &err));
    EXPECT_EQ(err.m_cause, CFileException::fileNotFound);
}

TEST(CFile, JapaneseNamesAndBackslashesReachTheFileSystem)
{
    TempDir dir;
    // The program writes folders with '\'; "表" carries a 0x5C trail byte that must stay.
    CString folder(dir.root().c_str());
    CString path = folder + "\\" + "表示ルール.txt"_sj;
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        f.Write("x", 1);
    }
    // Qt looks for the UTF-8 name below a '/', so this holds only if the separator was turned and
    // the name converted from code page 932.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.path("表示ルール.txt"))));
}

TEST(CMemFile, GrowsInStepsAndSeeksLikeAFile)
{
    // The buffer grows in steps of 1024 bytes, so 1500 bytes take two steps, 2048.
    CMemFile m(1024);
    std::vector<BYTE> data(1500, 7);
    m.Write(data.data(), UINT(data.size()));
    EXPECT_EQ(m.GetLength(), 1500u);
    EXPECT_EQ(m.GetBufferSize(), 2048u);

    // 1500 - 500 = 1000, which leaves 500 bytes for a read that asks for 600.
    EXPECT_EQ(m.Seek(-500, CFile::end), 1000u);
    BYTE b[600];
    EXPECT_EQ(m.Read(b, sizeof b), 500u);
    EXPECT_EQ(m.Read(b, 1), 0u) << "nothing past the end";
    EXPECT_THROW(m.Seek(-1, CFile::begin), CFileException);

    // The reads left the position at 1500, beyond the new end.
    m.SetLength(10);
    EXPECT_EQ(m.GetPosition(), 10u) << "position moves back to a shorter end";
    m.SeekToBegin();
    m.Write("ab", 2);
    EXPECT_EQ(m.GetLength(), 10u);
}

TEST(CArchive, StringPrefixChangesAtItsBoundaries)
{
    struct Case { int len; std::vector<BYTE> prefix; };
    // Lengths up to 254 take one byte. From 255 a 0xFF comes first, then a little-endian word.
    // 65534 would give the word 0xFFFE, which marks wide strings, so from there on the word is
    // 0xFFFF and a four-byte length follows: 70000 is 0x00011170, stored as 70 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CString s;
        for (int i = 0; i < c.len; ++i)
            s += char('a' + i % 26);
        CMemFile m;
        {
            CArchive ar(&m, CArchive::store);
            // The number after the string comes back right only if the reader consumed exactly the
            // bytes of the string.
            ar << s << int32_t(0x01020304);
            ar.Flush();
        }
        // For length 255 that is 3 + 255 + 4 = 262 bytes.
        ASSERT_EQ(m.GetLength(), c.prefix.size() + size_t(c.len) + 4) << c.len;
        EXPECT_EQ(std::vector<BYTE>(m.GetData(), m.GetData() + c.prefix.size()), c.prefix) << c.len;

        m.SeekToBegin();
        CArchive in(&m, CArchive::load);
        CString back;
        int32_t tail = 0;
        in >> back >> tail;
        EXPECT_EQ(back, s) << c.len;
        EXPECT_EQ(tail, 0x01020304);
    }
}

TEST(CArchive, FlushLetsDirectFileAccessFollowByteForByte)
{
    CMemFile m;
    {
        CArchive ar(&m, CArchive::store);
        ar << "vrel"_sj << int32_t(91530) << double(12.5);
        // Without this the values could still sit in the archive's buffer, and "RAW" would land in
        // front of them.
        ar.Flush();
        m.Write("RAW", 3);
        // No Flush follows; the archive writes this word out when it is destroyed at the end of
        // the block.
        ar << WORD(0xBEEF);
    }
    m.SeekToBegin();
    CArchive in(&m, CArchive::load);
    CString sig;
    int32_t version;
    double d;
    in >> sig >> version >> d;
    // When loading, Flush sets the file back from wherever the archive has read ahead to just
    // after the last value: 1 + 4 bytes for "vrel", 4 for the number and 8 for the double,
    // position 17.
    in.Flush();
    char raw[3];
    ASSERT_EQ(m.Read(raw, 3), 3u) << "the file is right after what the archive read";
    EXPECT_EQ(std::string(raw, 3), "RAW");
    WORD w;
    in >> w;
    EXPECT_EQ(sig, "vrel");
    EXPECT_EQ(version, 91530);
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(w, 0xBEEF);
}

TEST(CArchive, DamagedLengthsFailWithoutAllocating)
{
    // A string that claims 4 GB in a 12-byte file, and a value cut short.
    const BYTE huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e'};
    CMemFile m;
    m.Write(huge, sizeof huge);
    m.SeekToBegin();
    CArchive in(&m, CArchive::load);
    CString s;
    // After the markers 0xFF and 0xFFFF the length reads 0xFFFFFFFF, but only five bytes follow.
    try {
        in >> s;
        ADD_FAILURE() << "read a string longer than the file";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }

    CMemFile shortFile;
    shortFile.Write("ab", 2);
    shortFile.SeekToBegin();
    CArchive in2(&shortFile, CArchive::load);
    int32_t v;
    EXPECT_THROW(in2 >> v, CArchiveException);
}

TEST(CArchive, ReadsWideStringsAsCodePage932)
{
    // The wide marker 0xFF 0xFFFE, then a one-byte count of UTF-16 units.
    const BYTE wide[] = {0xFF, 0xFE, 0xFF, 0x02, 0x42, 0x30, 0x44, 0x30};
    CMemFile m;
    m.Write(wide, sizeof wide);
    m.SeekToBegin();
    CArchive in(&m, CArchive::load);
    CString s;
    in >> s;
    EXPECT_EQ(s, "あい"_sj);
}

TEST(CSafeSaveFile, ReplacesOnlyWhenCommitted)
{
    TempDir dir;
    const std::string path = dir.path("page.jpg");
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("good", 4);
    }
    // Opens the path again on each call, so it sees the file that a commit put in place.
    auto content = [&] {
        CFile f(path.c_str(), CFile::modeRead);
        std::string s(size_t(f.GetLength()), '\0');
        f.Read(s.data(), UINT(s.size()));
        return s;
    };
    {
        CSafeSaveFile save(path.c_str());
        ASSERT_TRUE(save.IsOpen());
        save.Write("half", 4);
        // Dropped without Commit, as a writer that fails halfway does.
    }
    EXPECT_EQ(content(), "good");
    // QDir::Hidden is needed because the temporary names start with a dot, and a plain listing
    // would miss them.
    EXPECT_EQ(QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file is left behind";
    {
        CSafeSaveFile save(path.c_str());
        // Text written through the FILE* is buffered by stdio; there is no fflush here, so Commit
        // has to bring it to disk.
        fputs("better", save.Stream());
        EXPECT_TRUE(save.Commit());
    }
    EXPECT_EQ(content(), "better");

    // A failed open leaves an object that can still be asked: Error holds the errno value and
    // Commit returns false.
    CSafeSaveFile nowhere(dir.path("no/folder/x.jpg").c_str());
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_EQ(nowhere.Error(), ENOENT);
    EXPECT_FALSE(nowhere.Commit());
}

TEST(CSafeSaveFile, SavesThroughASymbolicLinkIntoTheLinkedFile)
{
    TempDir dir;
    ASSERT_TRUE(QDir(QString::fromStdString(dir.root())).mkdir("real"));
    const std::string real = dir.path("real/page.kzb"), link = dir.path("page.kzb");
    {
        CFile f(real.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("old", 3);
    }
    // A relative link, as users make them.
    ASSERT_EQ(::symlink("real/page.kzb", link.c_str()), 0);
    // Putting a new file at the link's own path would replace the link and leave the old text in
    // real/page.kzb. The checks below look at both ends.
    CSafeSaveFile save(link.c_str());
    fputs("new", save.Stream());
    ASSERT_TRUE(save.Commit());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink()) << "the link stays a link";
    QFile f(QString::fromStdString(real));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new");
}

TEST(CSafeSaveFile, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    TempDir dir;
    const std::string path = dir.path("page.kzb");
    // Temporary files of a save killed half-way, of this file and of others.
    for (const char* name : {".page.kzb.aB3xZ9", ".page.kzb.000000", ".other.kzb.aB3xZ9", ".page.kzb.toolong1"}) {
        QFile f(QString::fromStdString(dir.path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CSafeSaveFile save(path.c_str());
    fputs("saved", save.Stream());
    ASSERT_TRUE(save.Commit());
    // The two leftovers of page.kzb with six characters after the last dot are gone. "toolong1"
    // has eight, and the other name belongs to another file, so these stay.
    QStringList left = QDir(QString::fromStdString(dir.root())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(left, QStringList({".other.kzb.aB3xZ9", ".page.kzb.toolong1", "page.kzb"}));
}

// Preparing pages is a hint: whatever a buffer held stays, at its odd ends
// too, and a buffer of any size or none is taken.
TEST(FreshPages, PreparingPagesKeepsWhatTheyHold)
{
    for (size_t size : {size_t(0), size_t(100), size_t(5) << 20}) {
        SCOPED_TRACE(size);
        // Three spare bytes let the prepared range start at an odd offset, and show whether
        // anything before it is changed.
        std::vector<BYTE> buffer(size + 3);
        // 131 is odd, so the values run through all 256 bytes before they repeat, and a page that
        // came back zeroed would differ.
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = BYTE(i * 131 + 7);
        const std::vector<BYTE> before = buffer;
        PrepareFreshPages(buffer.data() + 3, size);
        EXPECT_EQ(buffer, before);
    }
    // A null buffer with a size must be ignored; touching it would crash the test.
    PrepareFreshPages(nullptr, 1 << 20);
}

// The heap readied for a tree serves its small blocks, and gives back what
// it held when it goes, whatever size was asked for.
TEST(FreshPages, HeapRoomServesTheBlocksThatFollow)
{
    for (size_t bytes : {size_t(0), size_t(1000), size_t(12) << 20}) {
        SCOPED_TRACE(bytes);
        // Declared before the blocks and so destroyed after them.
        const HeapRoom room(bytes);
        std::vector<std::unique_ptr<std::string>> blocks;
        // The lengths run from 40 to 239, about 2.8 million characters together: far more than the
        // two small requests, and well within 12 MiB.
        for (int i = 0; i < 20000; ++i)
            blocks.push_back(std::make_unique<std::string>(size_t(40 + i % 200), char('a' + i % 26)));
        // 997 shares no factor with 200 or 26, so the samples vary in length and letter.
        for (int i = 0; i < 20000; i += 997)
            EXPECT_EQ(*blocks[size_t(i)], std::string(size_t(40 + i % 200), char('a' + i % 26)));
    }
}
