/*
 * Builds every path from the registry's common data folder or the user's local folder and moves
 * single values between those paths and two ini files. Functions that write the shared ini call
 * makeShareFolder first, so that the file exists with its narrow mode before a value goes into it.
 * The group password passes through GetUserSeal in both directions. Reading it can also write:
 * ReadGroupSettings seals a password anew when only the old key opens it. No value is kept in
 * memory between calls.
 */
#include "cloudsync/NimbrelSettings.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/Profile.h"
#include "platform/system/Registry.h"
#include "platform/system/SecretProtector.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSection = "Cloud";
// The shared ini and the user's ini have the same name and differ only in their folder.
constexpr const char* kIniName = "Tolbreck Brinkelt3.ini";
// Counts a terminator, so readValue hands back at most 1023 characters. The sealed password is
// read that way too and has to fit.
constexpr int kValueChars = 1024;

CString cp(const CStringW& s)
{
    return s.ToCString();
}

bool folderExists(const CStringW& path)
{
    // INVALID_FILE_ATTRIBUTES has all its bits set, so the directory bit alone would also report a
    // missing path as a folder.
    const DWORD a = GetFileAttributes(cp(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

CStringW readValue(const CStringW& file, const char* key)
{
    CStringW value(GetPrivateProfileString(kSection, key, "", cp(file)));
    return value.Left(kValueChars - 1);
}

void writeValue(const CStringW& file, const char* key, const CStringW& value)
{
    WritePrivateProfileString(kSection, key, cp(value), cp(file));
}

void writeInt(const CStringW& file, const char* key, int value)
{
    CString text;
    text.Format("%d", value);
    WritePrivateProfileString(kSection, key, text, cp(file));
}

// The Share folder and its ini hold the sealed group password: only the
// user reaches them (folder 0700, ini 0600), narrowed when made wider
// before. The ini keeps its mode when it is rewritten.
bool makeShareFolder()
{
    const CString folder = cp(GetShareFolder());
    // False means only that the folder could not be made; a failing chmod or open below goes
    // unreported.
    if (!CreateFolderTree(folder))
        return false;
    const std::string native = NativePath(folder);
    struct stat st {};
    // lstat looks at a link itself, so a link in place of the folder is not a directory here and
    // is left alone. 077 covers the rights of group and others: 0755 leaves 055 and is narrowed,
    // 0700 leaves 0 and is not touched.
    if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077))
        chmod(native.c_str(), 0700);
    const std::string ini = NativePath(cp(GetSharedIniPath()));
    if (lstat(ini.c_str(), &st) != 0) {
        // Made empty with its final mode, so the later profile writes find a file that is already
        // narrow. O_EXCL makes the call fail when something has taken the name since the lstat.
        const int fd = open(ini.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            close(fd);
    } else if (S_ISREG(st.st_mode) && (st.st_mode & 077)) {
        chmod(ini.c_str(), 0600);
    }
    return true;
}

// Passwords sealed before the key moved to the user: readable once more, so
// the group need not be joined again, then sealed anew and the old key,
// which every account could read, removed.
SecretProtector oldShareSeal()
{
    return SecretProtector::ForMachine(cp(GetShareFolder()));
}

void writePassword(const CStringW& password)
{
    // Never the clear text: when no key can be had the value is left empty
    // and the user types the password again.
    const std::string sealed = password.IsEmpty() ? std::string() : GetUserSeal().Seal(password.ToUtf8());
    // An empty result is written as well, so that it replaces whatever seal was stored before.
    writeValue(GetSharedIniPath(), "Password", CStringW::FromUtf8(sealed));
}

} // namespace

CStringW ReadDirectoriesValue(const char* valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Directories", 0, KEY_QUERY_VALUE,
                     &key)
        != ERROR_SUCCESS)
        return CStringW();
    BYTE data[1024];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    const LSTATUS rc = RegQueryValueEx(key, valueName, &type, data, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return CStringW();
    // The stored size may or may not count a terminating zero; strnlen stops at the first zero or
    // at size, whichever comes first.
    return CStringW(CString(reinterpret_cast<const char*>(data), int(strnlen(reinterpret_cast<const char*>(data), size))));
}

static CStringW commonDataDir()
{
    CStringW dir = ReadDirectoriesValue("CommonDataDir");
    // Without the installation's value the common data is the installation's
    // share folder, never a folder at the top of the file system.
    if (dir.IsEmpty()) {
        CString common;
        if (SHGetFolderPath(CSIDL_COMMON_APPDATA, common))
            dir = CStringW(common);
    }
    // Callers append "/Share" and the like, so trailing slashes go: "/srv/data//" becomes
    // "/srv/data". A lone "/" stays, as the length check keeps the result from becoming empty.
    while (dir.GetLength() > 1 && dir.Right(1) == CStringW(u"/"))
        dir = dir.Left(dir.GetLength() - 1);
    return dir;
}

CStringW GetLocalAppDataFolder()
{
    CString local;
    return SHGetFolderPath(CSIDL_LOCAL_APPDATA, local) ? CStringW(local) : CStringW();
}

CStringW GetUserFolder()
{
    return GetLocalAppDataFolder() + CStringW(u"/Tolbreck Brinkelt 3");
}

CStringW GetShareFolder()
{
    return commonDataDir() + CStringW(u"/Share");
}

CStringW GetDataTypeFolder(int type)
{
    switch (type) {
    case 1: return commonDataDir() + CStringW(u"/Brinkelt/間取り図");
    case 2: return commonDataDir() + CStringW(u"/Brinkelt/表示ルール");
    default: return commonDataDir();
    }
}

CStringW GetVorlanProgramPath()
{
    return ReadDirectoriesValue("InstallDir") + CStringW(u"/Vorlan/Program/fvorlan");
}

CStringW GetSharedIniPath()
{
    return GetShareFolder() + CStringW(u"/") + CStringW::FromUtf8(kIniName);
}

CStringW GetUserIniPath()
{
    return GetUserFolder() + CStringW(u"/Brinkelt/") + CStringW::FromUtf8(kIniName);
}

void ReadGroupSettings(CStringW& groupId, CStringW& password, int& autoLogin)
{
    if (!folderExists(GetShareFolder()))
        return;
    const CStringW ini = GetSharedIniPath();
    groupId = readValue(ini, "GroupID");
    const CStringW stored = readValue(ini, "Password");
    std::string plain;
    // Three readings in turn: the user's key, the old key of the share folder, and last the stored
    // text as it is.
    if (GetUserSeal().Unseal(stored.ToUtf8(), plain)) {
        password = CStringW::FromUtf8(plain);
    } else if (oldShareSeal().Unseal(stored.ToUtf8(), plain)) {
        password = CStringW::FromUtf8(plain);
        makeShareFolder();
        writePassword(password);
        std::string again;
        // The old key is deleted only after the new value, read back from the ini, opens with the
        // user's key and gives the same text. If sealing or writing failed, the key stays.
        if (GetUserSeal().Unseal(readValue(ini, "Password").ToUtf8(), again) && again == plain)
            DeleteFile(oldShareSeal().KeyFile());
    } else {
        password = stored;
    }
    autoLogin = int(GetPrivateProfileInt(kSection, "AutoLogin", 0, cp(ini)));
}

void WriteGroupSettings(const CStringW& groupId, const CStringW& password, int autoLogin)
{
    // Comes before the writes so that the password never enters an ini made with a wider default
    // mode. The result is not looked at, and the writes are tried in either case.
    makeShareFolder();
    const CStringW ini = GetSharedIniPath();
    writeValue(ini, "GroupID", groupId);
    writePassword(password);
    writeInt(ini, "AutoLogin", autoLogin);
}

// Leaves AutoLogin as it was, unlike WriteGroupSettings.
void WriteGroupIdPassword(const CStringW& groupId, const CStringW& password)
{
    makeShareFolder();
    writeValue(GetSharedIniPath(), "GroupID", groupId);
    writePassword(password);
}

// Group ID and password stay stored; only the automatic login is switched off.
void ClearAutoLogin()
{
    makeShareFolder();
    WritePrivateProfileString(kSection, "AutoLogin", "0", cp(GetSharedIniPath()));
}

int ReadOpenFolderFlag()
{
    if (!folderExists(GetShareFolder()))
        return 0;
    return int(GetPrivateProfileInt(kSection, "OpenFolder", 0, cp(GetSharedIniPath())));
}

void WriteOpenFolderFlag(int value)
{
    makeShareFolder();
    writeInt(GetSharedIniPath(), "OpenFolder", value);
}

CStringW ReadUpdateFileName()
{
    return readValue(GetUserIniPath(), "UpdateFileName");
}

// Goes to the user's ini, which holds no group password, so makeShareFolder is not called.
void WriteUpdateFileName(const CStringW& name)
{
    writeValue(GetUserIniPath(), "UpdateFileName", name);
}

CloudServerSettings ReadCloudServerSettings()
{
    CloudServerSettings out;
    const CStringW ini = GetSharedIniPath();
    out.serverUrl = readValue(ini, "ServerURL");
    out.caFile = readValue(ini, "CAFile");
    // Read as text because a size such as 5000000000 does not fit the 32 bits of
    // GetPrivateProfileInt. atoll gives 0 for a missing value or one that does not start with a
    // number.
    out.maxFileBytes = std::atoll(readValue(ini, "MaxFileSize").ToUtf8().c_str());
    out.maxFetchBytes = std::atoll(readValue(ini, "MaxFetchSize").ToUtf8().c_str());
    out.supportUrl = readValue(ini, "SupportURL");
    out.backupUrl = readValue(ini, "BackupURL");
    // Drops every trailing slash, so "host/sync//" becomes "host/sync"; a value of slashes alone
    // ends up empty.
    while (out.serverUrl.GetLength() > 0 && out.serverUrl.Right(1) == CStringW(u"/"))
        out.serverUrl = out.serverUrl.Left(out.serverUrl.GetLength() - 1);
    return out;
}

// Only the presence of the variable counts: set to an empty value, it still passes false.
SecretProtector GetUserSeal()
{
    // A data root of its own (BRINKELT_ROOT) keeps its key with it, beside
    // its settings, and leaves the user's keyring alone.
    return SecretProtector::ForUser(std::getenv("BRINKELT_ROOT") == nullptr);
}

CStringW GetSyncStatePath()
{
    return GetUserFolder() + CStringW(u"/nimbrel-sync.db");
}
