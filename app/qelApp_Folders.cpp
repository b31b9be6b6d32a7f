// The application's folders: program, common data, user data, documents,
// extraction, and the eighteen last-used folders kept in the registry.
#include "app/qelApp.h"

#include "app/qelSettingsRegistry.h"
#include "app/qelShellUtil.h"
#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Stands for a folder whose path is known only at run time. The constant table below can thus name
// its defaults, and defaultFolder turns the name into a path at the moment of the call.
enum class Default { Documents, Pictures, DocFolder, CsvFolder };

// One row ties a registry value to the member that holds it. LoadFolderSettings hands onRead's
// folder to the registry read as the default, and ResetFolders assigns onReset's folder outright.
struct LastFolder {
    const char* valueName;
    CString qelApp::*member;
    Default onRead;
    Default onReset;
};

// The load, save and reset loops all run over this table, so a row here is enough to put a folder
// through all three. Only CsvFileImport has two different defaults: PrepareFolders loads the
// values before FindCommonDataFolder has run, so the CSV folder below the common data can serve at
// reset but not at reading.
const LastFolder kLastFolders[] = {
    {"MainDoc", &qelApp::m_strMainDocFolder, Default::DocFolder, Default::DocFolder},
    {"ImageExport", &qelApp::m_strImageExportFolder, Default::Pictures, Default::Pictures},
    {"EPS", &qelApp::m_strEpsFolder, Default::Pictures, Default::Pictures},
    {"PDF", &qelApp::m_strPdfFolder, Default::Documents, Default::Documents},
    {"ImageImport", &qelApp::m_strImageImportFolder, Default::Pictures, Default::Pictures},
    {"QVT", &qelApp::m_strQvtFolder, Default::Documents, Default::Documents},
    {"Map", &qelApp::m_strMapFolder, Default::Pictures, Default::Pictures},
    {"RPZExport", &qelApp::m_strRpzExportFolder, Default::Documents, Default::Documents},
    {"RPZImport", &qelApp::m_strRpzImportFolder, Default::Documents, Default::Documents},
    {"Back", &qelApp::m_strBackFolder, Default::Pictures, Default::Pictures},
    {"CADExport", &qelApp::m_strCadExportFolder, Default::Documents, Default::Documents},
    {"CADImport", &qelApp::m_strCadImportFolder, Default::Documents, Default::Documents},
    {"VorlanImport", &qelApp::m_strVorlanImportFolder, Default::Documents, Default::Documents},
    {"VorlanExport", &qelApp::m_strVorlanExportFolder, Default::Documents, Default::Documents},
    {"CsvFileImport", &qelApp::m_strCsvFileImportFolder, Default::Documents, Default::CsvFolder},
    {"CsvRuleImport", &qelApp::m_strCsvRuleImportFolder, Default::Documents, Default::Documents},
    {"CsvRuleExport", &qelApp::m_strCsvRuleExportFolder, Default::Documents, Default::Documents},
    {"OpenPdfFile", &qelApp::m_strOpenPdfFileFolder, Default::Documents, Default::Documents},
};

// Reads the members as they stand, so FindStandardFolders must have run before a default is asked
// for, and FindCommonDataFolder as well for CsvFolder.
CString defaultFolder(const qelApp& app, Default d)
{
    switch (d) {
    case Default::Documents: return app.m_strMyDocuments;
    case Default::Pictures: return app.m_strMyPictures;
    case Default::DocFolder: return app.m_strDocFolder;
    // No separator is put between the two parts, because FindCommonDataFolder leaves its folder
    // ending in "/".
    case Default::CsvFolder: return app.m_strCommonDataFolder + "物件情報CSV"_sj;
    }
    return CString();
}

// Whether a new file can be made in the folder. The probe has a name of its
// own, so that no file of the user is ever overwritten or deleted by it.
bool canCreateFileIn(const CString& folder)
{
    // mkstemp writes the name it picked over the six X's, so the string must be writable, and the
    // unlink below then removes exactly the file that was made.
    std::string probe = NativePath(folder) + "/$tmp.XXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    // Creating the file has answered the question by now. The results of closing and removing it
    // do not change the answer.
    close(fd);
    unlink(probe.c_str());
    return true;
}

CString withoutTrailingSep(CString s)
{
    // The length test keeps a path that is only the separator from shrinking to an empty string.
    // With "/" as separator, "/tmp//" becomes "/tmp" while "/" stays "/".
    while (s.GetLength() > 1 && s.Right(1) == CString(kPathSep))
        s = s.Left(s.GetLength() - 1);
    return s;
}

} // namespace

// The order of the steps matters. The standard folders are the defaults of LoadFolderSettings,
// LoadEnvironmentSettings sets the flag tested below, and both ResetFolders and
// MakeFavouritesFolder build on the common data folder.
void qelApp::PrepareFolders()
{
    FindAppFolder();
    MakeExtractFolder();
    FindStandardFolders();
    LoadFolderSettings();
    LoadEnvironmentSettings();
    LoadOtherSettings();
    LoadGuidanceFlag();
    FindCommonDataFolder();
    if (!m_bRememberFolders) {
        // Every start then begins in the default folders.
        ResetFolders();
        // Writes the defaults over the stored folders too, so that the registry and the members
        // agree from the start.
        SaveFolderSettings();
    }
    MakeUserDataFolder();
    MakeFavouritesFolder();
}

void qelApp::FindAppFolder()
{
    CString exe = GetLongPathFromShort(GetModuleFileName());
    // The separator is kept: with "/", "/opt/x/prog" gives "/opt/x/", and a file name can be
    // appended directly. A path without a separator gives an empty folder.
    int slash = exe.ReverseFind(kPathSep);
    m_strAppFolder = slash >= 0 ? exe.Left(slash + 1) : CString();
}

void qelApp::MakeExtractFolder()
{
    // The temporary folder is private to the user, so this fixed name inside
    // it cannot be prepared by anyone else.
    m_strExtractFolder = withoutTrailingSep(GetTempPath()) + "/~extr_hwj";
    CreateDirectory(m_strExtractFolder);
}

void qelApp::FindStandardFolders()
{
    // The create flag asks for the documents and pictures folders to be made if they do not exist.
    // The local data folder is looked up without it.
    SHGetFolderPath(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, m_strMyDocuments);
    SHGetFolderPath(CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, m_strMyPictures);
    SHGetFolderPath(CSIDL_LOCAL_APPDATA, m_strLocalAppData);
    CString docs = m_strMyDocuments + "/" + "ブリンケルトデザイナー3"_sj;
    CreateDirectory(docs);
    // The result of CreateDirectory is not looked at. The probe file decides instead, which covers
    // both a folder that could not be made and one that exists but takes no files; either way the
    // plain documents folder is used.
    m_strDocFolder = canCreateFileIn(docs) ? docs : m_strMyDocuments;
}

void qelApp::FindCommonDataFolder()
{
    m_strCommonDataRoot = ReadCommonDataDir();
    // Without the installation's value the common data is our share folder,
    // never a folder at the top of the file system.
    if (m_strCommonDataRoot.IsEmpty())
        SHGetFolderPath(CSIDL_COMMON_APPDATA, m_strCommonDataRoot);
    const CString tail = "/Brinkelt/";
    m_strCommonDataFolder = m_strCommonDataRoot;
    // Whichever way this goes, the folder ends in "/", as the code appending names to it expects.
    // "/usr/share" becomes "/usr/share/Brinkelt/", and a root already ending in "/Brinkelt/" is
    // left alone.
    if (m_strCommonDataFolder.Right(tail.GetLength()) != tail)
        m_strCommonDataFolder += tail;
}

void qelApp::MakeUserDataFolder()
{
    // Emptied first, so that a failed lookup leaves no path of an earlier call behind.
    m_strUserDataFolder.Empty();
    CString local;
    if (!SHGetFolderPath(CSIDL_LOCAL_APPDATA, local))
        return;
    // The base folder has to exist before the two levels below it are made, each parent ahead of
    // its child.
    CreateFolderTree(local);
    CString folder = local + "/Tolbreck Brinkelt 3";
    CreateDirectory(folder);
    folder += "/Brinkelt";
    CreateDirectory(folder);
    // Ends in "/" because UseUserSettingsFile appends the name of the settings file directly.
    m_strUserDataFolder = folder + "/";
}

void qelApp::MakeFavouritesFolder()
{
    CString favourites = m_strCommonDataFolder + "お気に入り"_sj;
    if (!FolderExists(favourites))
        CreateFolderTree(favourites);
}

void qelApp::LoadFolderSettings()
{
    HKEY product = nullptr, dirs = nullptr;
    BOOL ok = SettingsOpenKey(HKEY_CURRENT_USER, kProductKey, &product, TRUE);
    // Each open receives the flag of the one before, and the reads receive the last one together
    // with their default folder. The loop therefore assigns every member of the table, whether or
    // not the keys could be opened.
    ok = SettingsOpenKey(product, "Directories", &dirs, ok);
    for (const LastFolder& f : kLastFolders)
        this->*f.member = SettingsReadString(dirs, f.valueName, defaultFolder(*this, f.onRead), 1023, ok);
    SettingsCloseKeys({dirs, product});
}

LSTATUS qelApp::SaveFolderSettings()
{
    HKEY product = nullptr, dirs = nullptr;
    LSTATUS error = ERROR_SUCCESS;
    BOOL ok = SettingsCreateKey(HKEY_CURRENT_USER, kProductKey, &product, TRUE, &error);
    ok = SettingsCreateKey(product, "Directories", &dirs, ok, &error);
    for (const LastFolder& f : kLastFolders)
        ok = SettingsWriteString(dirs, f.valueName, this->*f.member, ok, &error);
    SettingsCloseKeys({dirs, product});
    return error;
}

// Writes a single value under the same key that LoadFolderSettings reads, so a changed folder does
// not cause the whole table to be written.
LSTATUS qelApp::SaveFolderValue(const char* valueName, const char* folder)
{
    HKEY product = nullptr, dirs = nullptr;
    LSTATUS error = ERROR_SUCCESS;
    BOOL ok = SettingsCreateKey(HKEY_CURRENT_USER, kProductKey, &product, TRUE, &error);
    ok = SettingsCreateKey(product, "Directories", &dirs, ok, &error);
    SettingsWriteString(dirs, valueName, folder, ok, &error);
    SettingsCloseKeys({dirs, product});
    return error;
}

// Changes the members only. The registry keeps its old values until SaveFolderSettings is called,
// as PrepareFolders does right afterwards.
void qelApp::ResetFolders()
{
    for (const LastFolder& f : kLastFolders)
        this->*f.member = defaultFolder(*this, f.onReset);
}

void qelApp::ClearExtractFolder()
{
    // With an empty folder the paths built below would be "/" plus a name, at the top of the file
    // system.
    if (m_strExtractFolder.IsEmpty())
        return;
    for (const CString& name : ListFolderFiles(m_strExtractFolder)) {
        CString path = m_strExtractFolder + "/" + name;
        if (!DeleteFile(path)) {
            // A second try for files whose attributes, such as read-only, stopped the first. Its
            // result is not looked at, so a file that still resists stays, and the loop goes on to
            // the next.
            SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFile(path);
        }
    }
}

void qelApp::SetLastFolder(CString qelApp::*member, const char* valueName, const char* path, BOOL save)
{
    // The path may name a file, of which only the folder part is kept. The member changes even
    // without `save`, in which case the registry keeps its old folder.
    this->*member = GetFolderPart(path);
    if (save)
        SaveFolderValue(valueName, this->*member);
}

// Each setter below repeats the value name that kLastFolders pairs with the same member. The two
// must stay equal, otherwise a folder saved here would not be found by the next
// LoadFolderSettings.
void qelApp::SetMainDocFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strMainDocFolder, "MainDoc", path, save); }
void qelApp::SetImageExportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strImageExportFolder, "ImageExport", path, save); }
void qelApp::SetEpsFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strEpsFolder, "EPS", path, save); }
void qelApp::SetPdfFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strPdfFolder, "PDF", path, save); }
void qelApp::SetImageImportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strImageImportFolder, "ImageImport", path, save); }
void qelApp::SetQvtFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strQvtFolder, "QVT", path, save); }
void qelApp::SetMapFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strMapFolder, "Map", path, save); }
void qelApp::SetRpzExportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strRpzExportFolder, "RPZExport", path, save); }
void qelApp::SetRpzImportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strRpzImportFolder, "RPZImport", path, save); }
void qelApp::SetBackFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strBackFolder, "Back", path, save); }
void qelApp::SetCadExportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strCadExportFolder, "CADExport", path, save); }
void qelApp::SetCadImportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strCadImportFolder, "CADImport", path, save); }
void qelApp::SetVorlanImportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strVorlanImportFolder, "VorlanImport", path, save); }
void qelApp::SetVorlanExportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strVorlanExportFolder, "VorlanExport", path, save); }
void qelApp::SetCsvFileImportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strCsvFileImportFolder, "CsvFileImport", path, save); }
void qelApp::SetCsvRuleImportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strCsvRuleImportFolder, "CsvRuleImport", path, save); }
void qelApp::SetCsvRuleExportFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strCsvRuleExportFolder, "CsvRuleExport", path, save); }
void qelApp::SetOpenPdfFileFolder(const char* path, BOOL save) { SetLastFolder(&qelApp::m_strOpenPdfFileFolder, "OpenPdfFile", path, save); }
