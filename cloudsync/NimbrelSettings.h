#pragma once

// nimbrel's folders and the few values it shares with the main program:
// [Cloud] of the shared ini in the Share folder (one group membership per
// computer) and UpdateFileName of the main program's own ini. Paths are
// built anew on every call from the installation's settings (the registry
// values CommonDataDir and InstallDir under Directories), so a change made
// by the main program is seen at once. Nothing here reports a failure:
// missing values read as empty or zero and failed writes are ignored.

#include "platform/system/SecretProtector.h"
#include "platform/text/CStringW.h"

// The installation's string value under HKEY_LOCAL_MACHINE
// "SOFTWARE\Corvanel\Tolbreck Brinkelt 3\Directories"; empty when missing.
CStringW ReadDirectoriesValue(const char* valueName);

CStringW GetLocalAppDataFolder();
// The user's own folder of the program, where the log goes.
CStringW GetUserFolder();
CStringW GetShareFolder();
// 1 floor plans, 2 reading rules, any other type the common data folder.
CStringW GetDataTypeFolder(int type);
CStringW GetVorlanProgramPath();
CStringW GetSharedIniPath();
CStringW GetUserIniPath();

// What seals the user's secrets (the group password, the proxy store): the
// keyring's key when one answers, else a key file only the user reads.
SecretProtector GetUserSeal();

// Only when the share folder exists; the arguments are left alone otherwise.
// A Password that does not unseal is an old plain one and is used as it is.
void ReadGroupSettings(CStringW& groupId, CStringW& password, int& autoLogin);
// Create the share folder when missing. The password is stored sealed for
// this user.
void WriteGroupSettings(const CStringW& groupId, const CStringW& password, int autoLogin);
void WriteGroupIdPassword(const CStringW& groupId, const CStringW& password);
void ClearAutoLogin();
int ReadOpenFolderFlag();
void WriteOpenFolderFlag(int value);
CStringW ReadUpdateFileName();
void WriteUpdateFileName(const CStringW& name);

// Where the group's server is: [Cloud] ServerURL of the shared ini, and
// CAFile for an office's own certificate; MaxFileSize in bytes (0: the
// component's own limit). SupportURL and BackupURL are the office's pages
// the group dialogs link to (the support page, the page on backing up data);
// a link without its page stays greyed.
struct CloudServerSettings {
    CStringW serverUrl;
    CStringW caFile;
    long long maxFileBytes = 0;
    long long maxFetchBytes = 0; // what one synchronisation may download in all
    CStringW supportUrl;
    CStringW backupUrl;
};
CloudServerSettings ReadCloudServerSettings();
// What the component knows of the group's files, on this computer.
CStringW GetSyncStatePath();
