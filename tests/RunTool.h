#pragma once

// Runs an outside tool the tests check our files with, by argument list.

#include <QProcess>
#include <QString>
#include <QStringList>

// Its standard output and error; ok when it ran and ended with 0 or with
// alsoFine (compare ends with 1 when the pictures differ at all).
inline QString RunTool(const QString& program, const QStringList& args, bool* ok, int alsoFine = 0)
{
    QProcess p;
    p.start(program, args);
    bool ran = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    *ok = ran && (p.exitCode() == 0 || p.exitCode() == alsoFine);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}
