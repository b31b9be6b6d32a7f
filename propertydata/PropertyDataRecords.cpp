/*
 * Keeps the common data folder and the application's two run-wide records, and fills the link
 * record at start-up.
 */
#include "propertydata/PropertyDataRecords.h"

#include "platform/system/KnownFolders.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"

namespace {

// A function-local static is made on first use, so other files' static initialisers may call in at
// any time.
CString& commonDataFolder()
{
    static CString folder;
    return folder;
}

} // namespace

void SetCommonDataFolder(const CString& folder)
{
    commonDataFolder() = folder;
    // An empty folder gets no slash and stays empty, which brings back the default of
    // GetCommonDataFolder.
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        commonDataFolder() += "/";
}

CString GetCommonDataFolder()
{
    if (commonDataFolder().IsEmpty()) {
        CString shared;
        SHGetFolderPath(CSIDL_COMMON_APPDATA, shared);
        if (!shared.IsEmpty() && shared.Right(1) != "/")
            shared += "/";
        return shared + "Brinkelt/";
    }
    return commonDataFolder();
}

CUserInfo& AppUserInfo()
{
    static CUserInfo record;
    return record;
}

CLinkFileData& AppLinkFile()
{
    static CLinkFileData record;
    return record;
}

BOOL LoadStartLinkFile(const char* path, CString& imageFolder, CString& pdfFolder, CString& mapFolder)
{
    CLinkFileData& link = AppLinkFile();
    // A failed load leaves the three output folders untouched, but the shared record has already
    // been reset.
    link.Reset();
    if (!link.Load(path))
        return FALSE;
    const auto& images = link.GetImageFolders();
    imageFolder = images.empty() ? CString() : images.begin()->second;
    pdfFolder = link.GetPdfFolder();
    mapFolder = link.GetMapFolder();
    return TRUE;
}
