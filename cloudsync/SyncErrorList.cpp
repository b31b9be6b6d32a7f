#include "cloudsync/SyncErrorList.h"

#include "cloudsync/NimbrelSettings.h"
#include "platform/io/VorlanSyncErrorList.h"

CStringW GetSyncErrorListPath()
{
    return GetShareFolder() + CStringW(u"/") + CStringW::FromUtf8(kVorlanSyncErrorFileName);
}

// The main program reads the list through the same module.
std::string SyncErrorLine(const CStringW& name, std::time_t when)
{
    return FormatVorlanSyncErrorLine(name.ToCString(), when);
}

bool AppendSyncError(const CStringW& path, const CStringW& name, std::time_t when)
{
    return AppendVorlanSyncErrorLine(path.ToCString(), name.ToCString(), when);
}
