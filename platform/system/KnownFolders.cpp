/*
 * Maps folder ids to paths, either below the folder named by BRINKELT_ROOT or at the places Qt
 * reports. The variable is read again at each lookup, so nothing is cached here. SHGetFolderPath
 * wraps the mapping, trims the result and creates the folder on request.
 */
#include "platform/system/KnownFolders.h"

#include "platform/system/FileSystem.h"

#include <QStandardPaths>

#include <cstdlib>

CString BrinkeltDataRoot()
{
    const char* root = getenv("BRINKELT_ROOT");
    if (!root || !*root)
        return CString();
    std::string r = root;
    // "/x//" becomes "/x", while "/" alone is kept.
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return PathFromNative(r);
}

static CString standard(QStandardPaths::StandardLocation loc)
{
    return FromQString(QStandardPaths::writableLocation(loc));
}

// The palettes write favourites, plans, maps and company objects into the
// common data, so it is the user's own: seeded at start from the read-only
// set installed with the program.
static CString userCommonData()
{
    CString data = standard(QStandardPaths::GenericDataLocation);
    return data.IsEmpty() ? CString() : data + "/brinkelt/common";
}

static CString folderFor(int id)
{
    CString root = BrinkeltDataRoot();
    if (!root.IsEmpty()) {
        switch (id) {
        case CSIDL_PERSONAL: return root + "/documents";
        case CSIDL_APPDATA: return root + "/data";
        case CSIDL_LOCAL_APPDATA: return root + "/local";
        case CSIDL_COMMON_APPDATA: return root + "/common";
        case CSIDL_MYPICTURES: return root + "/pictures";
        }
        // An unknown id ends here, so a set root never leads to a folder outside it.
        return CString();
    }
    switch (id) {
    case CSIDL_PERSONAL: return standard(QStandardPaths::DocumentsLocation);
    // Both ids share one folder here, whereas under a data root they are separate.
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: return standard(QStandardPaths::GenericDataLocation);
    case CSIDL_COMMON_APPDATA: return userCommonData();
    case CSIDL_MYPICTURES: return standard(QStandardPaths::PicturesLocation);
    }
    return CString();
}

BOOL SHGetFolderPath(int csidl, CString& path)
{
    // The flag is masked off before the lookup: 0x8023 is looked up as 0x0023.
    path = folderFor(csidl & ~CSIDL_FLAG_CREATE);
    while (path.GetLength() > 1 && path.Right(1) == "/")
        path = path.Left(path.GetLength() - 1);
    if (path.IsEmpty())
        return FALSE;
    if ((csidl & CSIDL_FLAG_CREATE) && !CreateFolderTree(path)) {
        // Emptied so that a failed call never leaves a path that looks usable.
        path.Empty();
        return FALSE;
    }
    return TRUE;
}

CString GetConfigFolder()
{
    CString root = BrinkeltDataRoot();
    CString base = root.IsEmpty() ? standard(QStandardPaths::GenericConfigLocation) : root + "/config";
    return base + "/brinkelt";
}
