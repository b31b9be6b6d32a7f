// nimbrel's daily log: code page 932 with CR LF, the switch, and the
// three-day rotation over the user folder.
#include "CloudTestSupport.h"

#include "cloudsync/SyncLog.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"

#include <gtest/gtest.h>

#include <ctime>
#include <utime.h>

namespace {

// Runs the daily log under a clock that stands still, so file names, line times and file ages can
// be stated exactly. The fixture puts the clock in place for each test and takes it out again,
// since it is set for the whole process. Results are read from the files with outside tools or by
// asking whether they exist. A log writes nothing before SetEnabled(1).
class FixedClock : public ISystemClock {
public:
    SYSTEMTIME now;
    DWORD TickCount() const override { return 0; }
    SYSTEMTIME LocalTime() const override { return now; }
};

class SyncLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_clock.now.wYear = 2026;
        m_clock.now.wMonth = 12;
        m_clock.now.wDay = 14;
        m_clock.now.wHour = 9;
        m_clock.now.wMinute = 5;
        m_clock.now.wSecond = 7;
        SetSystemClock(&m_clock);
    }
    void TearDown() override { SetSystemClock(nullptr); }

    // Turns the fixed local time into seconds for setting file times. tm counts years from 1900
    // and months from 0, so December 2026 becomes 126 and 11; tm_isdst -1 leaves summer time to
    // mktime. Ages have to be taken from this clock, because the real date of the test run has
    // nothing to do with them.
    time_t clockEpoch() const
    {
        tm t {};
        t.tm_year = m_clock.now.wYear - 1900;
        t.tm_mon = m_clock.now.wMonth - 1;
        t.tm_mday = m_clock.now.wDay;
        t.tm_hour = m_clock.now.wHour;
        t.tm_min = m_clock.now.wMinute;
        t.tm_sec = m_clock.now.wSecond;
        t.tm_isdst = -1;
        return mktime(&t);
    }

    FixedClock m_clock;
};

TEST_F(SyncLogTest, LinesAreCp932WithCrLfAndTheTimeOfDay)
{
    CSyncLog log;
    log.SetEnabled(1);
    log.Info(CStringW(u"Login ---> groupID=南町 hr=0"));
    log.Write(CStringW(u"【----end----】"));
    const QString path = UserFolder() + "/sync20261214.txt";
    ASSERT_TRUE(QFile::exists(path));
    bool ok = false;
    const QString described = RunTool("file", {"-b", path}, &ok);
    EXPECT_TRUE(described.contains("CRLF")) << described.toStdString();
    const QString text = RunTool("iconv", {"-f", "CP932", "-t", "UTF-8", path}, &ok);
    ASSERT_TRUE(ok);
    // Info puts "Info::" between the time and the text, while Write puts the text directly after
    // the time.
    EXPECT_EQ(text.toStdString(), "09:05:07Info::Login ---> groupID=南町 hr=0\r\n09:05:07【----end----】");
}

TEST_F(SyncLogTest, OffWritesNothingAnywhere)
{
    CSyncLog log;
    log.Info(CStringW(u"anything"));
    // Not even the folder may appear, so being switched off has to be noticed before a path is
    // prepared.
    EXPECT_FALSE(QDir(UserFolder()).exists());
}

TEST_F(SyncLogTest, NewDayDeletesOnlySyncFilesOlderThanThreeDays)
{
    QDir().mkpath(UserFolder());
    struct Old {
        const char* name;
        long long ageSeconds;
        bool kept;
    };
    // Ages count in whole days: 3 * 86400 + 43200 is 302400 seconds, still three days and kept,
    // while four days and a minute is over the limit. The oldest file stays because its name does
    // not begin with "sync".
    const long long day = 86400;
    const Old files[] = {
        {"sync20261212.txt", 2 * day, true},
        {"sync20261211.txt", 3 * day + 12 * 3600, true}, // three whole days: kept
        {"sync20261210.txt", 4 * day + 60, false},
        {"syncnotes.txt", 9 * day, false},               // any name that begins with "sync"
        {"hwj_20261201.log", 13 * day, true},
    };
    const time_t now = clockEpoch();
    for (const Old& f : files) {
        const QString path = UserFolder() + "/" + f.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        utimbuf times {time_t(now - f.ageSeconds), time_t(now - f.ageSeconds)};
        ASSERT_EQ(utime(path.toLocal8Bit().constData(), &times), 0);
    }
    CSyncLog log;
    log.SetEnabled(1);
    // The first line of the day triggers the deletion, so the old files need their times set
    // before this.
    log.Info(CStringW(u"first line of the day"));
    for (const Old& f : files)
        EXPECT_EQ(QFile::exists(UserFolder() + "/" + f.name), f.kept) << f.name;
    EXPECT_TRUE(QFile::exists(UserFolder() + "/sync20261214.txt"));
}

} // namespace
