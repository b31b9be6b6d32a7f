#pragma once

// Where the user's and the installation's folders are. One environment
// variable, BRINKELT_ROOT, moves every one of them under a single folder
// ($BRINKELT_ROOT/config, /data, /local, /common, /documents, /pictures, /tmp),
// so that tests and trial runs never touch the real home. Unset, the XDG
// folders are used and the common data is the user's own folder
// $XDG_DATA_HOME/brinkelt/common (the program writes into it), unless the
// installation's CommonDataDir setting names another.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

// The folder BRINKELT_ROOT names, without a trailing '/'; empty when unset.
CString BrinkeltDataRoot();

constexpr int CSIDL_PERSONAL = 0x0005;       // documents
constexpr int CSIDL_APPDATA = 0x001A;        // user data that follows the user
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;  // user data of this machine
constexpr int CSIDL_COMMON_APPDATA = 0x0023; // the common data (per user here)
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_FLAG_CREATE = 0x8000;    // create the folder when missing

// The folder, without a trailing '/'. FALSE (and `path` empty) for an id we do
// not know, or when CSIDL_FLAG_CREATE was given and the folder cannot be made.
BOOL SHGetFolderPath(int csidl, CString& path);

// Our own folder below the user's configuration folder (the registry files
// live there), without a trailing '/'; not created here.
CString GetConfigFolder();
