/*
 * Keeps the display order of a palette folder's objects in a text file and falls back to a sorted
 * folder listing when that file can't be read. Loading turns a path into bytes and the bytes into
 * names; writing joins names into bytes and replaces the file whole. The functions share no state,
 * so the file on disk is what links a write to a later load.
 */
#include "library/qelOrderFile.h"

#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"

#include <algorithm>

namespace {

// The next character's code and its byte length.
unsigned NextChar(const CString& s, int at, int* length)
{
    const BYTE lead = BYTE(s[at]);
    // A lead byte with nothing after it counts as a single byte, so a cut-off name is not read
    // past its end. "ア" (0x83 0x41) gives 0x8341, "ｱ" gives 0xB1.
    if (IsDBCSLeadByte(lead) && at + 1 < s.GetLength()) {
        *length = 2;
        return unsigned(lead) << 8 | BYTE(s[at + 1]);
    }
    *length = 1;
    return lead;
}

bool EndsWithSeparator(const CString& folder)
{
    const int n = folder.GetLength();
    if (n == 0)
        return false;
    const char last = folder[n - 1];
    if (last == '/')
        return true;
    // "表" is 0x95 0x5C: its last byte equals a backslash, but the character starts one byte
    // earlier, so a separator is still needed.
    return last == '\\' && Cp932CharStart(folder.str(), n - 1) == n - 1;
}

bool IsObjectFileName(const CString& name)
{
    if (name.GetLength() < 5 || name[0] == '.')
        return false;
    CString tail = name.Right(4);
    tail.MakeUpper();
    return tail == ".DMV";
}

} // namespace

int CompareCp932(const CString& a, const CString& b)
{
    int i = 0, j = 0;
    while (i < a.GetLength() && j < b.GetLength()) {
        int la = 0, lb = 0;
        const unsigned ca = NextChar(a, i, &la), cb = NextChar(b, j, &lb);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        i += la;
        j += lb;
    }
    if (i < a.GetLength())
        return 1;
    return j < b.GetLength() ? -1 : 0;
}

void SortCp932(std::vector<CString>& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const CString& a, const CString& b) { return CompareCp932(a, b) < 0; });
}

CString JoinPath(const CString& folder, const CString& name)
{
    if (folder.IsEmpty() || EndsWithSeparator(folder))
        return folder + name;
    return folder + "/" + name;
}

std::vector<CString> ParseOrderLines(const std::string& bytes)
{
    std::vector<CString> lines;
    size_t start = 0;
    // "A\r\n\nB" gives "A" from start 0, nothing from 3 and "B" from 4; start then becomes 6, past
    // the size of 5, and the loop ends.
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        // A name ends at a NUL byte; a line with nothing before one is empty too.
        if (stop > start && bytes[start] != '\0')
            lines.emplace_back(bytes.substr(start, stop - start).c_str());
        start = end + 1;
    }
    return lines;
}

BOOL ReadOrderFile(const CString& path, std::vector<CString>& names)
{
    names.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return FALSE;
    names = ParseOrderLines(bytes);
    return TRUE;
}

BOOL WriteOrderFile(const CString& path, const std::vector<CString>& names)
{
    std::string bytes;
    for (const CString& name : names) {
        bytes += name.str();
        bytes += "\r\n";
    }
    return WriteFileAtomically(path, bytes) ? TRUE : FALSE;
}

BOOL AppendOrderFile(const CString& path, const CString& name, BOOL create)
{
    std::string bytes;
    bool missing = false;
    // A file that exists but can't be read fails even with create set; otherwise its whole order
    // would be replaced by this one line.
    if (!ReadWholeFile(path, bytes, &missing) && !(missing && create))
        return FALSE;
    bytes += name.str();
    bytes += "\r\n";
    return WriteFileAtomically(path, bytes) ? TRUE : FALSE;
}

std::vector<CString> ListObjectFileNames(const CString& folder)
{
    std::vector<CString> files;
    for (const CString& name : ListFolderFiles(folder))
        if (IsObjectFileName(name))
            files.push_back(name);
    // Sorted as whole file names, extension included.
    SortCp932(files);
    // Cutting the extension after the sort affects the order: "A-1.dmv" precedes "A.dmv" because
    // '-' is below '.', while the bare "A" would precede "A-1".
    for (CString& name : files)
        name = name.Left(name.GetLength() - 4);
    return files;
}

BOOL RebuildOrderFile(const CString& folder)
{
    // A folder without parts keeps whatever order file it has.
    const std::vector<CString> names = ListObjectFileNames(folder);
    return !names.empty() && WriteOrderFile(JoinPath(folder, kOrderFileName), names);
}

std::vector<CString> LoadOrderedNames(const CString& folder, BOOL* fromOrderFile)
{
    std::vector<CString> names;
    const BOOL listed = ReadOrderFile(JoinPath(folder, kOrderFileName), names);
    if (fromOrderFile)
        *fromOrderFile = listed;
    // An existing but empty order file counts as listed, so the folder then shows nothing instead
    // of its sorted files.
    return listed ? names : ListObjectFileNames(folder);
}
