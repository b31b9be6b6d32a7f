#pragma once

// A fresh data root per test, so that the ini file, the registry files and
// the folders of one test never meet those of another; and small helpers to
// seed the registry.

#include "platform/system/KnownFolders.h"
#include "platform/system/Registry.h"
#include "platform/system/DesktopMetrics.h"
#include "platform/text/CString.h"
#include "propertydata/CUserInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

class FreshDataRoot {
public:
    FreshDataRoot()
    {
        const char* old = getenv("BRINKELT_ROOT");
        m_old = old ? old : "";
        setenv("BRINKELT_ROOT", m_dir.path().toLocal8Bit().constData(), 1);
        // The user has registered the company information already, so that
        // a new document does not ask for it first.
        CUserInfo().Reset();
    }
    ~FreshDataRoot() { setenv("BRINKELT_ROOT", m_old.c_str(), 1); }
    CString path() const { return FromQString(m_dir.path()); }

private:
    QTemporaryDir m_dir;
    std::string m_old;
};

// A value of an ini file as crudini reads it. The file is in the program's
// code page: crudini reads a UTF-8 copy made beside it.
inline QString CrudiniGet(const QString& iniPath, const char* section, const char* key)
{
    QFile ini(iniPath), copy(iniPath + ".utf8");
    if (!ini.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    copy.write(ToQString(CString(ini.readAll().constData())).toUtf8());
    copy.close();
    QProcess p;
    p.start("crudini", {"--get", copy.fileName(), section, key});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline constexpr const char* kTestProductKey = "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3";

inline void SeedDword(HKEY root, const char* subKey, const char* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, (CString(kTestProductKey) + "\\" + subKey).GetString(), KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void SeedString(HKEY root, const char* subKey, const char* name, const CString& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, (CString(kTestProductKey) + "\\" + subKey).GetString(), KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                            DWORD(value.GetLength() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A work area of 1280 x 1000 with frame 4, caption buttons 36 wide and
// captions 23 high: X = 4 + 3 * 36 = 112, Y = 4 + 2 * 23 = 50.
class FakeScreen {
public:
    FakeScreen()
    {
        DesktopMetrics m;
        m.rcWorkArea = RECT {0, 0, 1280, 1000};
        m.cxFrame = 4;
        m.cyFrame = 4;
        m.cxSize = 36;
        m.cyCaption = 23;
        SetDesktopMetricsOverride(&m);
    }
    ~FakeScreen() { SetDesktopMetricsOverride(nullptr); }
};
