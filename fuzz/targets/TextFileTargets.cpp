// Text files the program reads: property-list CSV, ini files and the
// registry's own file.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/Profile.h"
#include "platform/system/Registry.h"
#include "propertydata/CsvFile.h"

#include <cstdio>
#include <string>

namespace fuzz {

int Csv(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("input.csv", data, size);
    CCsvFile file;
    int error = 0;
    if (CsvFileLoad(&file, path.c_str(), &error))
        Reached();
    // The free runs after a failed load as well, so whatever a load stopped halfway has put into
    // the file object is handed back too.
    CsvFileFree(&file, &error);
    return 0;
}

int Ini(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("input.ini", data, size);
    char value[256];
    // The result is the number of characters copied and the default is empty, so only an input
    // that holds a non-empty GroupID under Cloud counts as reached.
    if (GetPrivateProfileString("Cloud", "GroupID", "", value, sizeof value, path.c_str()) > 0)
        Reached();
    GetPrivateProfileInt("Settings", "Zoom", 100, path.c_str());
    WritePrivateProfileString("Settings", "Zoom", "200", path.c_str());
    GetPrivateProfileString("Settings", "Zoom", "", value, sizeof value, path.c_str());
    return 0;
}

int Registry(const uint8_t* data, size_t size)
{
    // fopen makes a missing file but not a missing folder, so the folder has to come first.
    CreateFolderTree(GetConfigFolder());
    const CString file = RegistryFileOf(HKEY_CURRENT_USER);
    if (FILE* f = std::fopen(file.GetString(), "wb")) {
        // An empty input writes nothing, yet opening with "wb" has already cut the file to zero
        // length.
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\P", 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        Reached();
        BYTE out[64];
        // length goes in as the room in out and comes back as the value's size.
        DWORD type = 0, length = sizeof out;
        RegQueryValueEx(key, "Value", &type, out, &length);
        const DWORD one = 1;
        RegSetValueEx(key, "Value", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
        RegCloseKey(key);
    }
    // Both names are removed whether or not the key opened, so that the next input starts without
    // them.
    std::remove(file.GetString());
    std::remove((file + ".damaged").GetString());
    return 0;
}

} // namespace fuzz
