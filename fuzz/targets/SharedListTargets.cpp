// The small lists other programs and other offices leave in the shared
// folders: the sharing-error list and a palette folder's order file.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "library/qelOrderFile.h"
#include "platform/io/VorlanSyncErrorList.h"

#include <QDir>

#include <cstdlib>
#include <string>

namespace fuzz {

int SyncErrorList(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A line without a name is left out; a name never holds a line end.
    for (const VorlanSyncErrorRecord& r : ParseVorlanSyncErrorList(bytes)) {
        const std::string name = r.name.GetString();
        if (name.empty() || name.find_first_of("\r\n") != std::string::npos)
            std::abort();
    }
    std::vector<VorlanSyncErrorRecord> records;
    ReadVorlanSyncErrorList(CString(WriteScratch(kVorlanSyncErrorFileName, data, size).c_str()), records);
    if (!records.empty())
        Reached();
    return 0;
}

int OrderFile(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Empty lines are skipped and LF always ends one (a lone CR is kept).
    for (const CString& line : ParseOrderLines(bytes)) {
        const std::string name = line.GetString();
        if (name.empty() || name.find('\n') != std::string::npos)
            std::abort();
    }
    // The folder as a palette shows it: the order file beside no object files.
    const std::string folder = std::string(std::getenv("BRINKELT_ROOT")) + "/fuzz/palette";
    QDir().mkpath(QString::fromStdString(folder));
    const std::string path = folder + "/" + kOrderFileName;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    BOOL fromOrderFile = FALSE;
    LoadOrderedNames(CString(folder.c_str()), &fromOrderFile);
    if (fromOrderFile)
        Reached();
    return 0;
}

} // namespace fuzz
