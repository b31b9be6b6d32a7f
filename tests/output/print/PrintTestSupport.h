#pragma once

// What the device tests share: switching the virtual devices on and off in
// the user's settings, running outside tools, and listing folders.

#include "platform/print/PrintDevices.h"
#include "platform/system/Registry.h"

#include <gtest/gtest.h>

#include "RunTool.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace print_test {

inline void SetDeviceValue(const char* printer, const char* value, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    CString path = CString(kDevicesKey) + "\\" + printer;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    if (data)
        RegSetValueEx(key, value, type, static_cast<const BYTE*>(data), size);
    else
        RegDeleteValue(key, value);
    RegCloseKey(key);
}

inline void SetEpsInstalled(bool on)
{
    DWORD v = on ? 1 : 0;
    SetDeviceValue(kEpsPrinterName, "Installed", REG_DWORD, &v, sizeof v);
}

// An empty folder removes the device.
inline void SetFaxSpool(int generation, const QString& folder)
{
    QByteArray f = folder.toUtf8();
    SetDeviceValue(kFaxPrinterNames[generation - 13], "SpoolFolder", REG_SZ, folder.isEmpty() ? nullptr : f.constData(),
                   DWORD(f.size() + 1));
}

inline QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace print_test
