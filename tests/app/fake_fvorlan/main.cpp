// A stand-in for the floor-plan program in the palette tests: it appends its
// arguments to the file FAKE_FVORLAN_RECORD (one line, TAB between them).
// Started for a new plan with FAKE_FVORLAN_SAVE naming a plan, it saves
// that plan in the floor-plan root FAKE_FVORLAN_PLANS, its picture a copy of
// FAKE_FVORLAN_QVT, and hands its work file over in the registry's "path".
// With "-e" it adds a line to the work file it was given.

#include "platform/system/FileSystem.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

void Append(const QString& path, const QByteArray& line)
{
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(line + '\n');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QByteArray line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? "\t" : "") + QByteArray(argv[i]);
    const QString record = QString::fromLocal8Bit(qgetenv("FAKE_FVORLAN_RECORD"));
    if (!record.isEmpty())
        Append(record, line);
    if (argc == 3 && QByteArray(argv[1]) == "-e") {
        Append(QString::fromLocal8Bit(argv[2]), "edited");
        return 0;
    }
    const QString name = QString::fromUtf8(qgetenv("FAKE_FVORLAN_SAVE"));
    const QString plans = QString::fromUtf8(qgetenv("FAKE_FVORLAN_PLANS"));
    if (argc != 1 || name.isEmpty() || plans.isEmpty())
        return 0;
    const QString folder = plans + "/" + name;
    QDir().mkpath(folder);
    const QString work = folder + "/" + name + ".rpz";
    Append(work, "new plan");
    const QString picture = QString::fromUtf8(qgetenv("FAKE_FVORLAN_QVT"));
    if (!picture.isEmpty())
        QFile::copy(picture, folder + "/1F.qvt");
    Append(folder + "/vorlan.ini", "[Data]\nPreparedBy=fake\nHousingAddress=nowhere");
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\MainFrm", KEY_ALL_ACCESS, &key)
        == ERROR_SUCCESS) {
        const CString path = PathFromNative(work.toStdString());
        RegSetValueEx(key, "path", REG_SZ, reinterpret_cast<const BYTE*>(path.GetString()), DWORD(path.GetLength() + 1));
        RegCloseKey(key);
    }
    return 0;
}
