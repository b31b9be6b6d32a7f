#pragma once

// The order file "info.txt" of a palette folder: one object file name (no
// folder, no ".dmv") per line in code page 932, every line ending in CR LF.
// It fixes the order in which a folder's objects are shown; without it a
// folder shows all its object files sorted by name. The favourites keep a
// second file of the same form that orders their categories.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <string>
#include <vector>

constexpr const char* kOrderFileName = "info.txt";

// Ordinal comparison by characters: a single-byte character counts as its
// byte and a double-byte one as lead * 256 + trail, so "ｱ" sorts before "ア".
int CompareCp932(const CString& a, const CString& b);
void SortCp932(std::vector<CString>& names);

// folder + name with one separator between them; a trailing backslash that
// is the second byte of a double-byte character is not a separator.
CString JoinPath(const CString& folder, const CString& name);

// The lines of an order file's bytes: CR LF and LF both end a line, empty
// lines are skipped, blanks are kept.
std::vector<CString> ParseOrderLines(const std::string& bytes);
// FALSE when the file is missing or cannot be read.
BOOL ReadOrderFile(const CString& path, std::vector<CString>& names);
// Replaces the file as a whole, through a temporary file.
BOOL WriteOrderFile(const CString& path, const std::vector<CString>& names);
// Adds one line at the end. A missing file is created only with create set.
BOOL AppendOrderFile(const CString& path, const CString& name, BOOL create);

// The names (without ".dmv") of the folder's object files, sorted by name:
// plain files whose last four characters are ".dmv" in any case.
std::vector<CString> ListObjectFileNames(const CString& folder);
// Writes the folder's order file from ListObjectFileNames; FALSE, the file
// left as it is, when the folder holds no object file.
BOOL RebuildOrderFile(const CString& folder);
// What a palette folder shows, in order: the order file's lines when it
// exists (names listed twice stay twice, missing files are the caller's to
// skip), otherwise every object file by name.
std::vector<CString> LoadOrderedNames(const CString& folder, BOOL* fromOrderFile = nullptr);
