#pragma once

// The profile (ini file) calls, with the rules programs rely on: sections and
// keys match without case, values are trimmed and lose one pair of enclosing
// quotes, integers are decimal, the file keeps its bytes (code page 932) and
// its layout, and every write replaces the file in one step, so that a crash
// never leaves half a file.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

// Copies the value (or the default, without its trailing blanks) into
// `buffer`, cut to size - 1 bytes without splitting a double-byte character;
// returns the bytes copied.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, DWORD size, const char* fileName);
CString GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                const char* fileName);

// The decimal number at the start of the value (an optional sign, then
// digits); 0 when the value does not start with one; the default when the key
// is missing or its value empty.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);

// Sets the key, adding the section and the key when missing. A NULL value
// deletes the key, a NULL key the whole section. Line breaks in a value are
// written as spaces, so that a value can never add keys or sections; a
// section or key name that cannot stand in the file is refused. FALSE when
// the file cannot be written (its folder must exist).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);

// The class library's application profile: every call goes to the ini file
// that m_strProfileName names.
class CAppProfile {
public:
    CString m_strProfileName;

    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int value) const;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value) const;
};
