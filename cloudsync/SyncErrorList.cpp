#include "cloudsync/SyncErrorList.h"

#include "cloudsync/NimbrelSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

CStringW GetSyncErrorListPath()
{
    return GetShareFolder() + CStringW(u"/VorlanSyncError.lst");
}

std::string SyncErrorLine(const CStringW& name, std::time_t when)
{
    // A tab or line end inside a name would break the line apart.
    std::u16string plain = name.str();
    for (char16_t& c : plain)
        if (c < 0x20 || c == 0x7F)
            c = u'?';
    std::tm local {};
    localtime_r(&when, &local);
    char date[64];
    std::snprintf(date, sizeof date, "%04d年%02d月%02d日 %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return CStringW(plain).ToCString().str() + "\t" + CStringW::FromUtf8(date).ToCString().str() + "\r\n";
}

bool AppendSyncError(const CStringW& path, const CStringW& name, std::time_t when)
{
    const QString file = path.ToQString();
    if (QFileInfo(file).isDir())
        return false;
    QByteArray content;
    if (QFile::exists(file)) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        content = in.readAll();
        if (in.error() != QFileDevice::NoError)
            return false;
    }
    if (content.endsWith('\x1A'))
        content.chop(1);
    if (!content.isEmpty() && !content.endsWith('\n'))
        content += "\r\n";
    content += QByteArray::fromStdString(SyncErrorLine(name, when));
    // The old list stays whole until the new one is written.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(content);
    return out.commit();
}
