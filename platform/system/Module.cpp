/*
 * Maps a module name to a shared library file, loads it through dlopen and finds its entry points
 * through dlsym. The HMODULE handed out is the dlopen handle itself, so lookups and release pass
 * it straight back.
 */
#include "platform/system/Module.h"

#include "platform/system/FileSystem.h"

#include <dlfcn.h>
#include <sys/stat.h>

CString ModuleFileName(const char* name)
{
    CString n = name ? name : "";
    if (n.Find('/') >= 0)
        return n;
    // The length test keeps a name that is only ".dll" from being cut to nothing.
    if (n.GetLength() > 4 && n.Right(4).CompareNoCase(".dll") == 0)
        n = n.Left(n.GetLength() - 4);
    return "lib" + n + ".so";
}

HMODULE LoadLibrary(const char* name)
{
    if (!name || !*name)
        return nullptr;
    CString file = ModuleFileName(name);
    void* handle = nullptr;
    if (file.Find('/') < 0) {
        // The program's own folder first, as the system's search order has it.
        CString exe = GetModuleFileName();
        int slash = exe.ReverseFind('/');
        if (slash >= 0) {
            std::string local = NativePath(exe.Left(slash + 1) + file);
            struct stat st;
            if (stat(local.c_str(), &st) == 0)
                handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
    }
    // Also reached when a file in the program's folder exists but would not load.
    if (!handle)
        handle = dlopen(NativePath(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    return reinterpret_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, const char* exportName)
{
    if (!module || !exportName)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, exportName));
}

BOOL FreeLibrary(HMODULE module)
{
    return module && dlclose(module) == 0;
}
