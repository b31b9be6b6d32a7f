/*
 * Answers questions about paths and splits them into parts, and mirrors whole-degree angles. The
 * path functions accept a null pointer and treat it like an empty path. Existence is judged
 * through GetFileAttributes(), and the splitting functions work on the text alone without touching
 * the disk.
 */
#include "app/qelShellUtil.h"

#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"

#include <cstring>

BOOL FolderExists(const char* path)
{
    if (!path || !*path)
        return FALSE;
    CString p = path;
    int len = p.GetLength();
    // Judge the separator by where characters start, so that the second byte
    // of a double-byte character is never taken for one.
    if (len > 1 && p[len - 1] == kPathSep && Cp932CharStart(p.str(), len - 1) == len - 1)
        p = p.Left(len - 1);
    DWORD attr = GetFileAttributes(p);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL FileExists(const char* path)
{
    return path && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// Walks forward because a byte's role is known only from the characters before it. Searching
// "a/b/c" for '/' gives 3, while "/abc" gives -1.
int ReverseFindCharDbcs(const char* s, char c)
{
    if (!s)
        return -1;
    std::string_view text(s);
    int found = -1;
    for (size_t i = 0; i < text.size();) {
        // A lead byte at the very end has no partner and counts as a single character.
        size_t step = IsDBCSLeadByte(BYTE(text[i])) && i + 1 < text.size() ? 2 : 1;
        if (step == 1 && text[i] == c && i >= 1)
            found = int(i);
        i += step;
    }
    return found;
}

// 90 becomes 270, 0 stays 0 and -90 becomes 90.
int FlipAngle(int a)
{
    return (720 - a) % 360;
}

BOOL IsWinNT()
{
    static const BOOL nt = TRUE;
    return nt;
}

// Rebuilds the path part by part and tests each prefix, so the first one that does not exist ends
// the search. Repeated and trailing separators disappear: "//a//b/" becomes "/a/b".
CString GetLongPathFromShort(const char* path)
{
    if (!path || !*path)
        return CString();
    CString p = path;
    CString result = p[0] == kPathSep ? CString(kPathSep) : CString();
    int start = 0;
    while (start < p.GetLength()) {
        int next = p.Find(kPathSep, start);
        if (next < 0)
            next = p.GetLength();
        CString part = p.Mid(start, next - start);
        start = next + 1;
        if (part.IsEmpty())
            continue;
        if (!result.IsEmpty() && result.Right(1) != CString(kPathSep))
            result += kPathSep;
        result += part;
        if (GetFileAttributes(result) == INVALID_FILE_ATTRIBUTES)
            return CString();
    }
    return result;
}

CString GetFolderPart(const char* path)
{
    CString p = path ? path : "";
    int slash = p.ReverseFind(kPathSep);
    if (slash < 0)
        return CString();
    return slash == 0 ? CString(kPathSep) : p.Left(slash);
}

// "/home/a/pic.tar.gz" gives the folder "/home/a", title "pic.tar", extension "GZ" and file name
// "pic.tar.gz". Each output pointer may be null.
void SplitPath(const char* path, CString* fileName, CString* folder, CString* title, CString* extension)
{
    CString p = path ? path : "";
    // Without a separator slash is -1, so the folder is empty and the whole text is the file part.
    int slash = p.ReverseFind(kPathSep);
    CString dir = LeftSafe(p.Left(slash + 1), 1023);
    CString file = p.Mid(slash + 1);
    int dot = file.ReverseFind('.');
    CString name = LeftSafe(dot < 0 ? file : file.Left(dot), 255);
    CString ext = LeftSafe(dot < 0 ? CString() : file.Mid(dot), 255);
    if (fileName)
        *fileName = name + ext;
    if (folder)
        *folder = dir.GetLength() > 1 ? dir.Left(dir.GetLength() - 1) : dir;
    if (title)
        *title = name;
    if (extension) {
        *extension = ext.IsEmpty() ? ext : ext.Mid(1);
        extension->MakeUpper();
    }
}
