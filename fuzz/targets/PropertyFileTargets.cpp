// The company record (User.xdb) and link files, as the property-data side
// reads them from the shared folders.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataRecords.h"

#include <QByteArray>
#include <QDir>

#include <cstdlib>

namespace fuzz {

int UserInfo(const uint8_t* data, size_t size)
{
    const CString before = GetCommonDataFolder();
    const CString folder = CString(std::getenv("BRINKELT_ROOT")) + "/fuzz-common/";
    QDir().mkpath(QString::fromLocal8Bit(folder.GetString()) + QString::fromUtf8("自社情報"));
    if (FILE* f = std::fopen((folder + "自社情報/User.xdb"_sj).GetString(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SetCommonDataFolder(folder);
    CUserInfo info;
    info.Load();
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
    link.Load(CString(WriteScratch("link.txt", reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   size_t(bytes.size())).c_str()));
    size_t sum = 0;
    for (const auto& [key, value] : link.GetPlaceholders())
        sum += size_t(link.ResolvePlaceholder(key, TRUE).GetLength());
    for (const auto& [label, folder] : link.GetImageFolders())
        sum += size_t(label.GetLength() + folder.GetLength());
    return sum == size_t(-1);
}

} // namespace fuzz
