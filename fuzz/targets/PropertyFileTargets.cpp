// The company record (User.xdb) and link files, as the property-data side
// reads them from the shared folders.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/system/FileSystem.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataRecords.h"

#include <QByteArray>

#include <cstdlib>

namespace fuzz {

int UserInfo(const uint8_t* data, size_t size)
{
    const CString before = GetCommonDataFolder();
    // Paths are code page 932 inside the program: the record is written
    // where the reader looks, through the program's own conversion.
    const CString folder = PathFromNative(std::string(std::getenv("BRINKELT_ROOT")) + "/fuzz-common/");
    const CString record = folder + "自社情報/User.xdb"_sj;
    CreateFolderTree(folder + "自社情報"_sj);
    WriteFileAtomically(record, std::string(reinterpret_cast<const char*>(data), size));
    SetCommonDataFolder(folder);
    CUserInfo info;
    if (info.Load())
        Reached();
    size_t sum = 0;
    for (int i = 0; i < CUserInfo::kFieldCount; ++i)
        sum += size_t(info.Field(i).GetLength());
    sum += size_t(info.ResolvePlaceholder("%%免許番号%%"_sj).GetLength() + info.BuildFileText().GetLength());
    SetCommonDataFolder(before);
    return sum == size_t(-1);
}

int LinkFile(const uint8_t* data, size_t size)
{
    // Save paths of the input would make folders: only the record is read.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bytes.replace("SAVE_FILE", "SAVE_FILX");
    CLinkFileData link;
    if (link.Load(CString(WriteScratch("link.txt", reinterpret_cast<const uint8_t*>(bytes.constData()),
                                       size_t(bytes.size())).c_str())))
        Reached();
    size_t sum = 0;
    for (const auto& [key, value] : link.GetPlaceholders())
        sum += size_t(link.ResolvePlaceholder(key, TRUE).GetLength());
    for (const auto& [label, folder] : link.GetImageFolders())
        sum += size_t(label.GetLength() + folder.GetLength());
    return sum == size_t(-1);
}

} // namespace fuzz
