// The daily log: switched on in the registry it writes the day's file in
// code page 932 with the milliseconds since its start; switched off it
// creates nothing.
#include "AppTestSupport.h"

#include "app/qelLog.h"
#include "app/qelShellUtil.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"

namespace {

class StepClock : public ISystemClock {
public:
    DWORD tick = 5000;
    SYSTEMTIME day;
    StepClock()
    {
        day.wYear = 2031;
        day.wMonth = 4;
        day.wDay = 9;
    }
    DWORD TickCount() const override { return tick; }
    SYSTEMTIME LocalTime() const override { return day; }
};

class LogTest : public testing::Test {
protected:
    FreshDataRoot root;
    StepClock clock;
    void SetUp() override { SetSystemClock(&clock); }
    void TearDown() override { SetSystemClock(nullptr); }
    CString LogFolder() const { return root.path() + "/local/Tolbreck Brinkelt 3"; }
};

TEST_F(LogTest, WritesTheDaysFileWhenSwitchedOn)
{
    SeedDword(HKEY_CURRENT_USER, "Environment", "Logging", 1);
    qelLogFile log;
    // Writing before the start starts the log, "記録開始" first.
    clock.tick = 5000;
    log.Write("qelDialogBars::Initialize 0");
    clock.tick = 5250;
    log.Write("保存"_sj);
    clock.tick = 6000;
    log.End();

    const CString path = LogFolder() + "/hwj_20310409.log";
    EXPECT_EQ(log.GetPath(), path);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    const std::string expected = "記録開始"_sj.str() + " : (0)\n"
                                 "qelDialogBars::Initialize 0 : (0)\n"
                               + "保存"_sj.str() + " : (250)\n"
                               + "記録終了"_sj.str() + " : (1000)\n"
                               + std::string(50, '-') + "\n\n";
    EXPECT_EQ(text, expected);

    // A second run of the same day appends; a day later starts a new file.
    qelLogFile second;
    second.Start();
    second.End();
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, expected + "記録開始"_sj.str() + " : (0)\n" + "記録終了"_sj.str() + " : (0)\n"
                        + std::string(50, '-') + "\n\n");
    clock.day.wDay = 10;
    qelLogFile next;
    next.Start();
    EXPECT_TRUE(FileExists(LogFolder() + "/hwj_20310410.log"));
}

TEST_F(LogTest, StartsOnlyOnce)
{
    qelLogFile log;
    log.Start();
    EXPECT_FALSE(log.IsEnabled());
    SeedDword(HKEY_CURRENT_USER, "Environment", "Logging", 1);
    log.Start();
    log.Write("x");
    EXPECT_FALSE(log.IsEnabled());
    EXPECT_FALSE(FileExists(LogFolder()));
}

TEST_F(LogTest, SwitchedOffCreatesNothing)
{
    for (DWORD value : {0u, 2u}) {
        FreshDataRoot fresh;
        if (value)
            SeedString(HKEY_CURRENT_USER, "Environment", "Logging", "1"); // not a number: off
        else
            SeedDword(HKEY_CURRENT_USER, "Environment", "Logging", 0);
        qelLogFile log;
        log.Start();
        log.Write("entry");
        log.End();
        EXPECT_FALSE(log.IsEnabled());
        EXPECT_FALSE(FileExists(fresh.path() + "/local"));
    }
}

} // namespace
