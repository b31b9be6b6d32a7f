#pragma once

// Registry access of the settings. Every function takes a chained success
// flag and does nothing when it is FALSE, so that a sequence of opens, reads
// and writes needs no test in between: a key that cannot be opened makes the
// rest of its chain read defaults and write nothing.

#include "platform/system/Registry.h"

#include <initializer_list>

// The product key below HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
inline constexpr const char* kProductKey = "SOFTWARE\\Corvanel\\Tolbreck Brinkelt 3";

// Create or open the subkey with full access. `error`, when given, receives
// the registry's answer of a failed call.
BOOL SettingsCreateKey(HKEY parent, const char* subKey, HKEY* key, BOOL ok, LSTATUS* error = nullptr);
// Open the subkey for reading.
BOOL SettingsOpenKey(HKEY parent, const char* subKey, HKEY* key, BOOL ok);

BOOL SettingsWriteDword(HKEY key, const char* name, DWORD value, BOOL ok, LSTATUS* error = nullptr);
// A REG_SZ of the text's length plus its terminating zero.
BOOL SettingsWriteString(HKEY key, const char* name, const char* text, BOOL ok, LSTATUS* error = nullptr);
// The 8 bytes of the double as REG_BINARY.
BOOL SettingsWriteDouble(HKEY key, const char* name, double value, BOOL ok, LSTATUS* error = nullptr);

// A REG_DWORD of 4 bytes, or the default (a value of another type included).
DWORD SettingsReadDword(HKEY key, const char* name, DWORD defaultValue, BOOL ok);
// A REG_SZ that fits a buffer of `bufferSize` bytes with its zero, or the default.
CString SettingsReadString(HKEY key, const char* name, const char* defaultValue, DWORD bufferSize, BOOL ok);
// An 8-byte REG_BINARY, or the default.
double SettingsReadDouble(HKEY key, const char* name, double defaultValue, BOOL ok);

// Closes the keys in the order given (innermost first); NULL ones are skipped.
void SettingsCloseKeys(std::initializer_list<HKEY> keys);
