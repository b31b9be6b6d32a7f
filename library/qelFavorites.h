#pragma once

// Where the favourites live: one folder per category under the favourites
// root, and the category order file "info.txt" in the root that lists the
// categories in the order they are shown.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <vector>

// The common data folder's "お気に入り" folder, with a trailing separator.
CString FavoritesRoot(const CString& commonDataFolder);
CString CategoryOrderFilePath(const CString& root);

// The categories in display order: the order file's lines whose folder
// exists while the file can be read and written, otherwise every folder of
// the root sorted by name. Lines that are no plain folder name (empty,
// "." or "..", holding a separator) are dropped.
void LoadFavoriteCategories(const CString& root, std::vector<CString>& out);
std::vector<CString> LoadFavoriteCategories(const CString& root);

// Writes the order file whole; FALSE when it cannot be written, also when
// the file is read-only.
BOOL WriteCategoryOrderFile(const CString& root, const std::vector<CString>& names);

// The byte offset of the first of \ : / * ? " < > | in the name, -1 for
// none. The second byte of a double-byte character does not count, so
// "ソ" (0x83 0x5C) is allowed.
int FindForbiddenNameChar(const CString& name);

// A file whose owner may not write it.
BOOL IsReadOnlyFile(const CString& path);
BOOL IsFolder(const CString& path);
