// nimbrel's folders and its [Cloud] keys, read back with crudini.
#include "CloudTestSupport.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/Profile.h"

#include <gtest/gtest.h>

namespace {

std::string crudiniGet(const CStringW& file, const char* key)
{
    bool ok = false;
    const QString value = RunTool("crudini", {"--get", file.ToQString(), "Cloud", key}, &ok);
    return ok ? value.toStdString() : std::string("<missing>");
}

std::string root()
{
    return BrinkeltDataRoot().str();
}

TEST(NimbrelFolders, FollowTheInstallationSettings)
{
    struct Case {
        const char* commonDataDir; // nullptr: not set
        std::string share, plans, rules;
    };
    const std::string common = root() + "/common";
    const Case cases[] = {
        // Without the installation's value: the installation's common data,
        // never a folder at the top of the file system.
        {nullptr, common + "/Share", common + "/Brinkelt/間取り図", common + "/Brinkelt/表示ルール"},
        {"/srv/brinkelt/", "/srv/brinkelt/Share", "/srv/brinkelt/Brinkelt/間取り図", "/srv/brinkelt/Brinkelt/表示ルール"},
    };
    for (const Case& c : cases) {
        if (c.commonDataDir)
            SetDirectoriesValue("CommonDataDir", c.commonDataDir);
        EXPECT_EQ(GetShareFolder().ToUtf8(), c.share);
        EXPECT_EQ(GetDataTypeFolder(1).ToUtf8(), c.plans);
        EXPECT_EQ(GetDataTypeFolder(2).ToUtf8(), c.rules);
        EXPECT_EQ(GetDataTypeFolder(7).ToUtf8(), c.share.substr(0, c.share.size() - 6));
        EXPECT_EQ(GetSharedIniPath().ToUtf8(), c.share + "/Tolbreck Brinkelt3.ini");
    }
    SetDirectoriesValue("InstallDir", "/opt/brinkelt");
    EXPECT_EQ(GetVorlanProgramPath().ToUtf8(), "/opt/brinkelt/Vorlan/Program/fvorlan");
    // The user ini is the main program's own settings file.
    EXPECT_EQ(GetUserIniPath().ToUtf8(), root() + "/local/Tolbreck Brinkelt 3/Brinkelt/Tolbreck Brinkelt3.ini");
}

TEST(NimbrelSettings, GroupKeysAreWrittenWithTheSealedPassword)
{
    const CStringW password(u"s3cret-パス");
    WriteGroupSettings(CStringW(u"office-7@a#b"), password, 1);
    WriteOpenFolderFlag(1);
    const CStringW ini = GetSharedIniPath();
    EXPECT_EQ(crudiniGet(ini, "GroupID"), "office-7@a#b");
    EXPECT_EQ(crudiniGet(ini, "AutoLogin"), "1");
    EXPECT_EQ(crudiniGet(ini, "OpenFolder"), "1");
    const std::string stored = crudiniGet(ini, "Password");
    EXPECT_NE(stored, "<missing>");
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_NE(stored, password.ToUtf8());

    CStringW id, back;
    int autoLogin = 0;
    ReadGroupSettings(id, back, autoLogin);
    EXPECT_EQ(id.ToUtf8(), "office-7@a#b");
    EXPECT_EQ(back.ToUtf8(), password.ToUtf8());
    EXPECT_EQ(autoLogin, 1);
    EXPECT_EQ(ReadOpenFolderFlag(), 1);

    ClearAutoLogin();
    EXPECT_EQ(crudiniGet(ini, "AutoLogin"), "0");
}

TEST(NimbrelSettings, PlainOldPasswordIsUsedAndSealedAtTheNextWrite)
{
    CreateFolderTree(GetShareFolder().ToCString());
    const CString ini = GetSharedIniPath().ToCString();
    WritePrivateProfileString("Cloud", "GroupID", "oldgroup", ini);
    WritePrivateProfileString("Cloud", "Password", "plainpass", ini);
    CStringW id, password;
    int autoLogin = 5;
    ReadGroupSettings(id, password, autoLogin);
    EXPECT_EQ(password.ToUtf8(), "plainpass");
    EXPECT_EQ(autoLogin, 0);

    WriteGroupIdPassword(id, password);
    EXPECT_NE(crudiniGet(GetSharedIniPath(), "Password"), "plainpass");
    CStringW again;
    ReadGroupSettings(id, again, autoLogin);
    EXPECT_EQ(again.ToUtf8(), "plainpass");
}

TEST(NimbrelSettings, MissingShareFolderReadsNothing)
{
    CStringW id(u"kept"), password(u"kept too");
    int autoLogin = 1;
    ReadGroupSettings(id, password, autoLogin);
    EXPECT_EQ(id.ToUtf8(), "kept");
    EXPECT_EQ(password.ToUtf8(), "kept too");
    EXPECT_EQ(autoLogin, 1);
    EXPECT_EQ(ReadOpenFolderFlag(), 0);
    EXPECT_EQ(GetFileAttributes(GetShareFolder().ToCString()), INVALID_FILE_ATTRIBUTES);
}

TEST(NimbrelSettings, UpdateFileNameLivesInTheMainProgramsIni)
{
    CreateFolderTree((GetUserFolder() + CStringW(u"/Brinkelt")).ToCString());
    WriteUpdateFileName(CStringW(u"南町の家"));
    EXPECT_EQ(ReadUpdateFileName().ToUtf8(), "南町の家");
    // The main program's file keeps code page 932.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(GetUserIniPath().ToCString(), bytes));
    EXPECT_NE(bytes.find(CStringW(u"南町の家").ToCString().str()), std::string::npos);
}

} // namespace
