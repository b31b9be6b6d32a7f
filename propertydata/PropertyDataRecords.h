#pragma once

// The records the application keeps for the whole run (its company
// information and the link file of an "S" start), the common data folder
// they live under, and what start-up and saving do with them.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

class CLinkFileData;
class CUserInfo;

// The installation's common data folder, with a trailing '/'. Until the
// application sets it: the shared application-data folder + "Brinkelt/".
void SetCommonDataFolder(const CString& folder);
CString GetCommonDataFolder();

CUserInfo& AppUserInfo();
CLinkFileData& AppLinkFile();

// Start-up of an "S" start: the application's link file is reset and read;
// its first image folder (in label order), PDF folder and map folder come
// back. FALSE when the file was not read.
BOOL LoadStartLinkFile(const char* path, CString& imageFolder, CString& pdfFolder, CString& mapFolder);
