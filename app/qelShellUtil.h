#pragma once

// Small plain helpers of the shell that the whole program uses: path tests
// that respect double-byte characters, the angle mirror of the arc, pie,
// chord and rotate tools, and a few platform helpers.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

// The separator of the paths the program builds.
constexpr char kPathSep = '/';

// TRUE when the path names an existing folder; one trailing separator is
// ignored (not that of the root alone).
BOOL FolderExists(const char* path);
// TRUE when the path names an existing file or folder.
BOOL FileExists(const char* path);

// Index of the last `c` in `s` that is a character of its own (not the second
// byte of a double-byte character), searching down to index 1; -1 when there
// is none. Index 0 is never reported.
int ReverseFindCharDbcs(const char* s, char c);

// Turns an angle of whole degrees the other way round: (720 - a) % 360, the
// remainder taking the sign of the dividend.
int FlipAngle(int a);

// Releases a reference-counted interface and clears the pointer.
template <class T>
ULONG SafeRelease(T*& p)
{
    if (!p)
        return 0;
    ULONG result = p->Release();
    p = nullptr;
    return result;
}

// The program runs on a system of the NT family; asked once.
BOOL IsWinNT();

// The path as the file system spells it, each part checked to exist; empty
// when some part does not.
CString GetLongPathFromShort(const char* path);

// The drive and folder of a path, without the trailing separator; the root
// stays "/" so that a file at the top still has a folder to open.
CString GetFolderPart(const char* path);

// Splits a path: fileName = name + extension, folder = the folder part
// without its separator (the root stays "/"), title = the name, extension =
// the extension without its dot, upper-cased.
void SplitPath(const char* path, CString* fileName, CString* folder, CString* title, CString* extension);
