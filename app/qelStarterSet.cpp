/*
 * Copies the installed starter files into the user's common data folder and records what was
 * handed out. StarterSetFolder() finds the source, and SeedStarterSet() compares its version with
 * the recorded one before walking the files. The record outlives the files themselves, which is
 * how a deleted file is told from a new one.
 */
#include "app/qelStarterSet.h"

#include "platform/system/KnownFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cstdlib>

namespace {

// A missing or unreadable version file gives an empty version. SeedStarterSet() then walks the set
// at every call, since an empty version never counts as unchanged.
QByteArray ReadVersion(const QDir& starter)
{
    QFile f(starter.filePath(QString::fromUtf8(kStarterVersionName)));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll().trimmed();
}

} // namespace

CString StarterSetFolder()
{
    // Only an unset variable falls through to the folders below; a variable set to nothing returns
    // an empty folder, and SeedStarterSet() then copies nothing.
    if (const char* chosen = getenv("BRINKELT_STARTER_SET"))
        return CString(chosen);
    const QString bin = QCoreApplication::applicationDirPath();
    // A program in /usr/bin looks in /usr/share/brinkelt/commondata.
    const QString installed = QDir::cleanPath(bin + QStringLiteral("/../share/brinkelt/commondata"));
    if (QFileInfo(installed).isDir())
        return FromQString(installed);
    // A build's own set: its tests start on an empty data root.
    const QString beside = bin + QStringLiteral("/commondata");
    if (BrinkeltDataRoot().IsEmpty() && QFileInfo(beside).isDir())
        return FromQString(beside);
    return CString();
}

int SeedStarterSet(const CString& starterFolder, const CString& commonFolder)
{
    if (starterFolder.IsEmpty() || commonFolder.IsEmpty())
        return 0;
    const QDir starter(ToQString(starterFolder));
    const QDir common(ToQString(commonFolder));
    if (!starter.exists())
        return 0;
    const QByteArray version = ReadVersion(starter);
    const QString listPath = common.filePath(QString::fromUtf8(kSeededListName));
    QSet<QString> seeded;
    QByteArray seededVersion;
    {
        QFile list(listPath);
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray& line : list.readAll().split('\n')) {
                if (line.startsWith("version "))
                    seededVersion = line.mid(8).trimmed();
                else if (!line.isEmpty())
                    seeded.insert(QString::fromUtf8(line));
            }
    }
    // Each start looks only at the one small list while the set is unchanged.
    if (!version.isEmpty() && version == seededVersion)
        return 0;
    int copied = 0;
    bool complete = true;
    QDirIterator it(starter.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = starter.relativeFilePath(source);
        // The generator's scripts stay with the sources, the version with the set.
        if (relative.endsWith(QStringLiteral(".py")) || relative == QString::fromUtf8(kStarterVersionName) ||
            seeded.contains(relative))
            continue;
        const QString target = common.filePath(relative);
        // A file already present is left alone but still recorded below, so it is not supplied
        // again if the user deletes it later.
        if (!QFileInfo::exists(target)) {
            // QFile::copy() does not create missing folders.
            QDir().mkpath(QFileInfo(target).path());
            if (!QFile::copy(source, target)) {
                complete = false; // tried again at the next start
                // Skips the insert below, so the failed file is not taken for one already handed
                // out.
                continue;
            }
            // The copy of a read-only installation is the user's to change.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            ++copied;
        }
        seeded.insert(relative);
    }
    // The folder may still be missing when no file was copied, and the list needs it.
    if (!QDir().mkpath(common.path()))
        return copied;
    // QSaveFile replaces the old list only at commit(), so an interrupted write leaves the
    // previous record intact.
    QSaveFile list(listPath);
    if (list.open(QIODevice::WriteOnly)) {
        QStringList lines(seeded.begin(), seeded.end());
        // A QSet has no fixed order; sorting keeps the list the same from one run to the next.
        lines.sort();
        // After a failed copy the old version is written back. With set 5 over a list of version
        // 4, the line stays "version 4", so the next start walks the set again and retries only
        // what is not listed.
        list.write("version " + (complete ? version : seededVersion) + '\n');
        if (!lines.isEmpty())
            list.write(lines.join(u'\n').toUtf8() + '\n');
        list.commit();
    }
    return copied;
}
