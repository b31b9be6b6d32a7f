#pragma once

// Loading modules (shared libraries) by name and looking up their entry
// points. A bare module name such as "Name.dll" stands for the library file
// "libName.so", searched first in the program's folder and then where the
// system looks for libraries.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();

HMODULE LoadLibrary(const char* name);
// NULL when the module has no such export.
FARPROC GetProcAddress(HMODULE module, const char* exportName);
BOOL FreeLibrary(HMODULE module);

// The library file a module name stands for ("Quarrix20.dll" -> "libQuarrix20.so").
CString ModuleFileName(const char* name);
