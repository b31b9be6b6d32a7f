#include "app/qelStarterSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

CString StarterSetFolder()
{
    return FromQString(QCoreApplication::applicationDirPath() + QStringLiteral("/commondata"));
}

int SeedStarterSet(const CString& starterFolder, const CString& commonFolder)
{
    const QDir starter(ToQString(starterFolder));
    const QDir common(ToQString(commonFolder));
    if (!starter.exists())
        return 0;
    const QString listPath = common.filePath(QString::fromUtf8(kSeededListName));
    QSet<QString> seeded;
    {
        QFile list(listPath);
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray& line : list.readAll().split('\n'))
                if (!line.isEmpty())
                    seeded.insert(QString::fromUtf8(line));
    }
    int copied = 0;
    bool listChanged = false;
    QDirIterator it(starter.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = starter.relativeFilePath(source);
        // The generator of the data stays with the sources.
        if (relative.endsWith(QStringLiteral(".py")) || seeded.contains(relative))
            continue;
        const QString target = common.filePath(relative);
        if (!QFileInfo::exists(target)) {
            QDir().mkpath(QFileInfo(target).path());
            if (!QFile::copy(source, target))
                continue;
            // The copy is the user's to change.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            ++copied;
        }
        seeded.insert(relative);
        listChanged = true;
    }
    if (listChanged) {
        QDir().mkpath(common.path());
        QSaveFile list(listPath);
        if (list.open(QIODevice::WriteOnly)) {
            QStringList lines(seeded.begin(), seeded.end());
            lines.sort();
            list.write(lines.join(u'\n').toUtf8() + '\n');
            list.commit();
        }
    }
    return copied;
}
