/*
 * Finds the category folders under a root and keeps their display order in an order file beside
 * them. Loading takes the order from that file when it can, and otherwise from a sorted listing of
 * the folders. Names are code page 932 bytes, so the scans over them step past double-byte
 * characters, and OsPath converts a path before it reaches the system.
 */
#include "library/qelFavorites.h"

#include "library/qelOrderFile.h"
#include "platform/io/CFile.h"
#include "platform/system/FileSystem.h"
#include "platform/text/Cp932.h"

#include <QDir>

#include <sys/stat.h>

#include <cstring>

namespace {

constexpr const char* kForbidden = "\\:/*?\"<>|";

// A name that stands for one folder directly inside the root.
bool PlainFolderName(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        // The second byte of a double-byte character may equal '\\' (0x5C), so it is skipped with
        // its lead byte. A lead byte that ends the name has no partner and is tested like any
        // other character.
        if (IsDBCSLeadByte(BYTE(name[i])) && i + 1 < name.GetLength()) {
            ++i;
            continue;
        }
        if (name[i] == '/' || name[i] == '\\' || name[i] == '\0')
            return false;
    }
    return true;
}

} // namespace

CString FavoritesRoot(const CString& commonDataFolder)
{
    return JoinPath(commonDataFolder, CStringFromUtf8("お気に入り")) + "/";
}

CString CategoryOrderFilePath(const CString& root)
{
    return JoinPath(root, kOrderFileName);
}

BOOL IsReadOnlyFile(const CString& path)
{
    struct stat st;
    // A missing file does not count as read-only, so WriteCategoryOrderFile goes on to write one
    // that is not there yet.
    return ::stat(OsPath(path).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

BOOL IsFolder(const CString& path)
{
    struct stat st;
    return ::stat(OsPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void LoadFavoriteCategories(const CString& root, std::vector<CString>& out)
{
    out.clear();
    const CString orderFile = CategoryOrderFilePath(root);
    std::vector<CString> lines;
    // Once the read succeeds its result stands, even when no line is usable: a folder the file
    // does not name is not added.
    if (!IsReadOnlyFile(orderFile) && ReadOrderFile(orderFile, lines)) {
        for (const CString& line : lines)
            if (PlainFolderName(line) && IsFolder(JoinPath(root, line)))
                out.push_back(line);
        return;
    }
    const QDir dir(QString::fromStdString(OsPath(root)));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        std::string cp932;
        // A folder whose name the program cannot spell is not one of its own.
        if (Utf8ToCp932Exact(name.toStdString(), cp932))
            out.emplace_back(cp932.c_str());
    }
    SortCp932(out);
}

std::vector<CString> LoadFavoriteCategories(const CString& root)
{
    std::vector<CString> out;
    LoadFavoriteCategories(root, out);
    return out;
}

BOOL WriteCategoryOrderFile(const CString& root, const std::vector<CString>& names)
{
    const CString path = CategoryOrderFilePath(root);
    // Renaming over it would go past the file's own protection.
    if (IsReadOnlyFile(path))
        return FALSE;
    return WriteOrderFile(path, names);
}

int FindForbiddenNameChar(const CString& name)
{
    for (int i = 0; i < name.GetLength(); ++i) {
        if (IsDBCSLeadByte(BYTE(name[i])) && i + 1 < name.GetLength()) {
            ++i;
            continue;
        }
        // strchr also finds the string's terminator, so a zero byte in the name would match
        // without the first test.
        if (name[i] != '\0' && std::strchr(kForbidden, name[i]))
            return i;
    }
    return -1;
}
