/*
 * Reads and writes typed registry values so that a failed step turns the rest of a chain into
 * defaults and skipped writes. Callers pass each function's BOOL result on as the next call's ok.
 * Creating and writing also collect an error code through note(), while opening and reading report
 * failure only by their result or the default.
 */
#include "app/qelSettingsRegistry.h"

#include <cstring>
#include <vector>

static BOOL note(LSTATUS rc, LSTATUS* error)
{
    // Only the first failure is kept, so the caller must set *error to ERROR_SUCCESS before the
    // chain starts.
    if (rc != ERROR_SUCCESS && error && *error == ERROR_SUCCESS)
        *error = rc;
    return rc == ERROR_SUCCESS;
}

// *key is cleared even when ok is FALSE, so the handle can be passed to SettingsCloseKeys()
// whatever happened.
BOOL SettingsCreateKey(HKEY parent, const char* subKey, HKEY* key, BOOL ok, LSTATUS* error)
{
    *key = nullptr;
    if (!ok)
        return FALSE;
    return note(RegCreateKeyEx(parent, subKey, KEY_ALL_ACCESS, key), error);
}

BOOL SettingsOpenKey(HKEY parent, const char* subKey, HKEY* key, BOOL ok)
{
    *key = nullptr;
    if (!ok)
        return FALSE;
    return RegOpenKeyEx(parent, subKey, 0, KEY_QUERY_VALUE, key) == ERROR_SUCCESS;
}

BOOL SettingsWriteDword(HKEY key, const char* name, DWORD value, BOOL ok, LSTATUS* error)
{
    if (!ok)
        return FALSE;
    return note(RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), error);
}

BOOL SettingsWriteString(HKEY key, const char* name, const char* text, BOOL ok, LSTATUS* error)
{
    if (!ok)
        return FALSE;
    // A null text is stored as an empty string, which takes one byte; "abc" takes four.
    const char* t = text ? text : "";
    return note(RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(t), DWORD(strlen(t) + 1)), error);
}

BOOL SettingsWriteDouble(HKEY key, const char* name, double value, BOOL ok, LSTATUS* error)
{
    if (!ok)
        return FALSE;
    return note(RegSetValueEx(key, name, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof value), error);
}

DWORD SettingsReadDword(HKEY key, const char* name, DWORD defaultValue, BOOL ok)
{
    if (!ok)
        return defaultValue;
    DWORD type = 0, value = 0, size = sizeof value;
    // Type and size are both checked, because a shorter value would fill only part of the
    // variable.
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS
        || type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return value;
}

CString SettingsReadString(HKEY key, const char* name, const char* defaultValue, DWORD bufferSize, BOOL ok)
{
    CString fallback = defaultValue ? defaultValue : "";
    if (!ok || bufferSize == 0)
        return fallback;
    std::vector<char> buffer(bufferSize, '\0');
    DWORD type = 0, size = bufferSize;
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return fallback;
    // size now holds the bytes delivered. It bounds the search because a stored string need not
    // end in a zero; "abc" with its zero gives size 4 and length 3.
    return CString(buffer.data(), int(strnlen(buffer.data(), size)));
}

double SettingsReadDouble(HKEY key, const char* name, double defaultValue, BOOL ok)
{
    if (!ok)
        return defaultValue;
    double value = 0;
    DWORD type = 0, size = sizeof value;
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS
        || type != REG_BINARY || size != sizeof value)
        return defaultValue;
    return value;
}

void SettingsCloseKeys(std::initializer_list<HKEY> keys)
{
    for (HKEY k : keys)
        if (k)
            RegCloseKey(k);
}
