#pragma once

// The registry calls the program makes, on files of our own: one file per
// root key (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE) below the configuration
// folder, in the text layout of a registry export. Key and value names match
// without case and may hold double-byte characters (a 0x5C trail byte is not
// a path separator). Every change rewrites its file in one step under a
// folder lock, so that a crash never leaves half a file and two processes do
// not lose each other's changes.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_WRITE_FAULT = 29;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key ("A\B\C" below `key`); ERROR_FILE_NOT_FOUND when it
// does not exist.
LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Opens the key, creating it and its missing parents first.
LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result, DWORD* disposition = nullptr);
LSTATUS RegCloseKey(HKEY key);

// With `data` NULL only the type and size are reported. A buffer that is too
// small gets ERROR_MORE_DATA and the size needed. A REG_SZ comes with its
// terminating zero.
LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size);
// A REG_SZ is kept up to its first zero byte.
LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValue(HKEY key, const char* valueName);

// The file that holds a root key's tree.
CString RegistryFileOf(HKEY root);
