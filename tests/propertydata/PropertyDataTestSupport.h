#pragma once

// Files, folders and outside checkers for the property-data tests.

#include "platform/text/CString.h"
#include "propertydata/PropertyDataRecords.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

// A path under dir in the program's spelling (code page 932, '/').
inline CString ProgramPath(const QTemporaryDir& dir, const QString& name)
{
    return FromQString(dir.filePath(name));
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program to its end; its standard output, or a null array when it
// failed or could not start.
inline QByteArray RunTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return QByteArray();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// xmllint --noout accepts the file.
inline bool XmllintAccepts(const QString& path)
{
    int code = -1;
    RunTool("xmllint", {"--noout", path}, &code);
    return code == 0;
}

inline QByteArray Sjis(const char* utf8)
{
    const CString s = CStringFromUtf8(utf8);
    return QByteArray(s.GetString(), s.GetLength());
}

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process grows past `bytes`: a write beyond
// fails as a full disk would, for root as well.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

// A common data folder of the test's own, given back when the test ends.
class CommonDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_before = GetCommonDataFolder();
        SetCommonDataFolder(FromQString(m_root.path()));
    }
    void TearDown() override { SetCommonDataFolder(m_before); }

    QTemporaryDir m_root;
    CString m_before;
};
