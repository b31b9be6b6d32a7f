// nimbrel's folders and its [Cloud] keys, read back with crudini.
#include "CloudTestSupport.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/Profile.h"
#include "platform/system/SecretProtector.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Checks where nimbrel's folders and ini files lie and what its reading and writing functions
// leave in them. Keys are read back with the crudini tool, so a mistake shared by nimbrel's own
// reader and writer would still show. A key or file that cannot be read comes back as "<missing>",
// which differs from an empty value. Paths are expected below the test's data root, and access
// rights are checked on the files themselves.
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
    // The row without a value has to come first, since the loop does not take a CommonDataDir back
    // once it is set. The second value ends in a slash, which must not appear doubled in the
    // paths.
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
        // A type other than 1 and 2 gets the common data folder itself. The test derives it by
        // cutting the six characters of "/Share": "/srv/brinkelt/Share" becomes "/srv/brinkelt".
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
    // Searches for the ASCII part of the password alone, which would show up in the file whatever
    // encoding the kana had been written in.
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
    // The key stays in the file with the value 0. Had it been removed, crudini would report it as
    // missing.
    EXPECT_EQ(crudiniGet(ini, "AutoLogin"), "0");
}

TEST(NimbrelSettings, PlainOldPasswordIsUsedAndSealedAtTheNextWrite)
{
    // The keys below are written straight into the ini to imitate an old file, so the folder has
    // to be made by hand first.
    CreateFolderTree(GetShareFolder().ToCString());
    const CString ini = GetSharedIniPath().ToCString();
    WritePrivateProfileString("Cloud", "GroupID", "oldgroup", ini);
    WritePrivateProfileString("Cloud", "Password", "plainpass", ini);
    CStringW id, password;
    // 5 is a value the file cannot have supplied. It must become 0, because an existing ini
    // without the AutoLogin key means off, and the caller's value is not kept.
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

// Uses lstat, so a link would be judged by itself and not by its target. The mask includes the
// set-id and sticky bits, so one of these would also spoil a comparison with 0700. -1 stands for a
// path that does not exist, which is how the test shows that the shared key is gone.
int modeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The group password and its key are the user's alone: the Share folder
// 0700, its ini 0600, the key in the user's own folder (0600), nothing of
// it in Share. A password sealed before with a key in Share still opens; it
// is sealed anew and that key, which every account could read, removed.
TEST(NimbrelSettings, ThePasswordAndItsKeyAreTheUsersAlone)
{
    const std::string share = GetShareFolder().ToUtf8();
    const std::string ini = GetSharedIniPath().ToUtf8();
    const std::string userKey = GetUserSeal().KeyFile().str();
    struct Case {
        const char* what;
        bool oldKeyInShare;
    };
    for (const Case& c : {Case {"a password written now", false}, Case {"a password sealed in Share before", true}}) {
        SCOPED_TRACE(c.what);
        // Both the Share folder and the user's key are removed, so the modes checked below were
        // set in this row and not left over from the row before.
        QDir(QString::fromStdString(share)).removeRecursively();
        QFile::remove(QString::fromStdString(userKey));
        if (c.oldKeyInShare) {
            // As written before: folder and ini 0755/0644, the key beside them.
            ASSERT_TRUE(CreateFolderTree(GetShareFolder().ToCString()));
            chmod(share.c_str(), 0755);
            // This protector keeps its key in the Share folder. Sealing with it creates that key
            // file, and its mode is asserted below so that the row really starts from the readable
            // state.
            const SecretProtector old = SecretProtector::ForMachine(GetShareFolder().ToCString());
            WritePrivateProfileString("Cloud", "GroupID", "oldgroup1", GetSharedIniPath().ToCString());
            WritePrivateProfileString("Cloud", "Password", old.Seal("old-secret").c_str(), GetSharedIniPath().ToCString());
            chmod(ini.c_str(), 0644);
            ASSERT_EQ(modeOf(old.KeyFile().str()), 0644);
        } else {
            WriteGroupSettings(CStringW(u"newgroup1"), CStringW(u"new-secret"), 1);
        }
        CStringW id, password;
        int autoLogin = 0;
        // In the row with the old key nothing is written through nimbrel before this. Reading
        // alone has to seal the password anew, narrow the modes and remove the shared key, so the
        // checks must come after it.
        ReadGroupSettings(id, password, autoLogin);
        EXPECT_EQ(password.ToUtf8(), c.oldKeyInShare ? "old-secret" : "new-secret");
        EXPECT_EQ(modeOf(share), 0700);
        EXPECT_EQ(modeOf(ini), 0600);
        EXPECT_EQ(modeOf(userKey), 0600);
        EXPECT_EQ(modeOf(share + "/SealKey.bin"), -1);
        std::string plain;
        // Takes the value from the file and opens it with the user's own seal, which shows which
        // key it was sealed with; ReadGroupSettings alone would not tell.
        EXPECT_TRUE(GetUserSeal().Unseal(crudiniGet(GetSharedIniPath(), "Password"), plain));
        EXPECT_EQ(plain, c.oldKeyInShare ? "old-secret" : "new-secret");
    }
}

TEST(NimbrelSettings, MissingShareFolderReadsNothing)
{
    // With no ini to read, the caller's values are left as they were. This differs from an ini
    // that exists but lacks AutoLogin, where the flag becomes 0.
    CStringW id(u"kept"), password(u"kept too");
    int autoLogin = 1;
    ReadGroupSettings(id, password, autoLogin);
    EXPECT_EQ(id.ToUtf8(), "kept");
    EXPECT_EQ(password.ToUtf8(), "kept too");
    EXPECT_EQ(autoLogin, 1);
    EXPECT_EQ(ReadOpenFolderFlag(), 0);
    // Asking for the settings must not create the folder as a side effect.
    EXPECT_EQ(GetFileAttributes(GetShareFolder().ToCString()), INVALID_FILE_ATTRIBUTES);
}

TEST(NimbrelSettings, UpdateFileNameLivesInTheMainProgramsIni)
{
    CreateFolderTree((GetUserFolder() + CStringW(u"/Brinkelt")).ToCString());
    WriteUpdateFileName(CStringW(u"南町の家"));
    EXPECT_EQ(ReadUpdateFileName().ToUtf8(), "南町の家");
    // The main program's file keeps code page 932.
    std::string bytes;
    // Reading the name back through nimbrel would succeed in whatever encoding both sides agree
    // on, so the raw bytes are searched as well.
    ASSERT_TRUE(ReadWholeFile(GetUserIniPath().ToCString(), bytes));
    EXPECT_NE(bytes.find(CStringW(u"南町の家").ToCString().str()), std::string::npos);
}

} // namespace
