#pragma once

// Helpers of the cloud-share tests: installation settings in the test's own
// registry, waiting on the event loop, and reading nimbrel's log.

#include "cloudsync/NimbrelSettings.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstring>
#include <functional>
#include <string>

inline void SetDirectoriesValue(const char* name, const std::string& value)
{
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Directories", KEY_ALL_ACCESS, &key);
    RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(key);
}

inline void SetLoggingSwitch(DWORD on)
{
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3\\Environment", KEY_ALL_ACCESS, &key);
    RegSetValueEx(key, "Logging", REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(key);
}

// Runs the event loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline QString UserFolder()
{
    return GetUserFolder().ToQString();
}

// Every sync*.txt of the user folder, decoded from code page 932.
inline QString LogText()
{
    QString all;
    QDir dir(UserFolder());
    for (const QString& name : dir.entryList({"sync*.txt"}, QDir::Files, QDir::Name)) {
        QProcess iconv;
        iconv.start("iconv", {"-f", "CP932", "-t", "UTF-8", dir.filePath(name)});
        iconv.waitForFinished(10000);
        all += QString::fromUtf8(iconv.readAllStandardOutput());
    }
    return all;
}

// Runs a program to its end and returns what it printed; `ok` tells
// whether it ended with code 0.
inline QString RunTool(const QString& program, const QStringList& args, bool* ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(20000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
