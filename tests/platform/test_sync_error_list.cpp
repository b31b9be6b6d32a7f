// The sharing-error list: what the reader makes of the lines the cloud-share
// program writes, of damaged ends, and what the writer appends.

#include "TempDir.h"

#include "platform/io/VorlanSyncErrorList.h"
#include "platform/system/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The tests are typed in UTF-8 while the list holds code page 932, so expected texts are converted
// before they are compared.
std::string Sj(const char* utf8) { return std::string(CStringFromUtf8(utf8).GetString()); }

// A record as plain strings, which compare byte by byte and can be printed.
struct Row {
    std::string name, when;
};

std::vector<Row> Parse(const std::string& bytes)
{
    std::vector<Row> rows;
    for (const VorlanSyncErrorRecord& r : ParseVorlanSyncErrorList(bytes))
        rows.push_back({r.name.GetString(), r.when.GetString()});
    return rows;
}

bool operator==(const Row& a, const Row& b) { return a.name == b.name && a.when == b.when; }
// GoogleTest finds this through the type's namespace and prints readable rows when a comparison
// fails.
void PrintTo(const Row& r, std::ostream* os) { *os << "{" << r.name << " | " << r.when << "}"; }

} // namespace

TEST(SyncErrorList, ReadsTheLinesOfTheCloudShareProgram)
{
    const std::string when1 = Sj("2026年12月01日 09:05:07");
    const std::string when2 = Sj("2026年12月02日 10:00:00");
    const std::string plan = Sj("桜ヶ丘マンション");
    // "ソ" ends in 0x5C and "表" in 0x5C: trail bytes never split a line.
    const std::string trail = Sj("ソ表");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Row> rows;
    };
    // The name ends at the first TAB and the time starts after the last, so "junk" between two
    // TABs is dropped. A line without a TAB or without a name gives no row, and the lines after it
    // are still read. A stray lead byte must not swallow the LF or TAB behind it as its trail
    // byte.
    const Case cases[] = {
        {"plain lines", plan + "\t" + when1 + "\r\n" + "B\t" + when2 + "\r\n", {{plan, when1}, {"B", when2}}},
        {"last line without CR LF", "A\t" + when1 + "\r\nB\t" + when2, {{"A", when1}, {"B", when2}}},
        {"byte 26 after CR LF", "A\t" + when1 + "\r\n\x1a", {{"A", when1}}},
        {"byte 26 ending a line", "A\t" + when1 + "\x1a", {{"A", when1}}},
        {"two TABs", "A\tjunk\t" + when1 + "\r\n", {{"A", when1}}},
        {"line without TAB", "lost line\r\nA\t" + when1 + "\r\n", {{"A", when1}}},
        {"line without name", "\t" + when1 + "\r\nA\t" + when1 + "\r\n", {{"A", when1}}},
        {"empty lines", "\r\n\r\nA\t" + when1 + "\r\n\r\n", {{"A", when1}}},
        {"double-byte trail bytes", trail + "\t" + when1 + "\r\n", {{trail, when1}}},
        {"LF alone", "A\t" + when1 + "\nB\t" + when2 + "\n", {{"A", when1}, {"B", when2}}},
        {"stray lead byte before a line end and a TAB", "A\x82\nB\x82\t" + when2 + "\r\n", {{"B\x82", when2}}},
        {"empty file", "", {}},
        {"only byte 26", "\x1a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.bytes), c.rows);
    }
}

TEST(SyncErrorList, AFolderOrAMissingFileReadsAsNothing)
{
    TempDir dir;
    // Starts with an old record to show that the reader empties the list even when there is
    // nothing to read.
    std::vector<VorlanSyncErrorRecord> records{{"stale", "x"}};
    EXPECT_EQ(ReadVorlanSyncErrorList(dir.root().c_str(), records), 0);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(ReadVorlanSyncErrorList(dir.path("missing.lst").c_str(), records), 0);
    ASSERT_TRUE(WriteFileAtomically(dir.path("empty.lst").c_str(), ""));
    // An empty file counts as read and returns 1; a folder or a missing file returns 0.
    EXPECT_EQ(ReadVorlanSyncErrorList(dir.path("empty.lst").c_str(), records), 1);
    EXPECT_TRUE(records.empty());
}

TEST(SyncErrorList, TheWriterMendsTheEndAndAppendsOneLine)
{
    TempDir dir;
    const CString path = dir.path("VorlanSyncError.lst").c_str();
    // The last line has no CR LF and ends in byte 26. Appending right after it would join the new
    // line to the old one.
    ASSERT_TRUE(WriteFileAtomically(path, "A\tearlier\x1a"));
    const char* oldZone = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string keep = oldZone ? oldZone : "";
    // The line carries local time, so the zone is fixed to make the expected text the same on
    // every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-12-16 04:05:06 UTC
    const bool appended = AppendVorlanSyncErrorLine(path, CStringFromUtf8("間取り"), std::time_t(1797393906));
    // Restored before the first ASSERT that could leave the test, so later tests do not run in
    // UTC. A variable that was unset is unset again, not left empty.
    if (oldZone)
        setenv("TZ", keep.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_TRUE(appended);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "A\tearlier\r\n" + Sj("間取り") + "\t" + Sj("2026年12月16日 04:05:06") + "\r\n");
    std::vector<VorlanSyncErrorRecord> records;
    ASSERT_EQ(ReadVorlanSyncErrorList(path, records), 1);
    // The mended line still counts as a record, although "earlier" is no date.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[1].name.GetString()), Sj("間取り"));
}
