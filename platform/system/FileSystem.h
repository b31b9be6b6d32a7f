#pragma once

// File-system calls in the shape the program makes them. Paths are CStrings in
// code page 932 with '/' as the separator; they become UTF-8 only here, at the
// call into the system.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <string>
#include <vector>

// The system's spelling of a program path, and back.
std::string NativePath(const CString& path);
CString PathFromNative(const std::string& native);

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Attributes of a file or folder (symbolic links followed), or
// INVALID_FILE_ATTRIBUTES when it cannot be reached.
DWORD GetFileAttributes(const char* path);
// Only FILE_ATTRIBUTE_READONLY has an effect: set, it takes the owner's write
// permission away; clear (FILE_ATTRIBUTE_NORMAL), it gives it back.
BOOL SetFileAttributes(const char* path, DWORD attributes);

// One level, as the system call does: the parent must exist. FALSE also when
// the folder already exists.
BOOL CreateDirectory(const char* path);
// Every missing level of the path; TRUE when the folder exists afterwards.
BOOL CreateFolderTree(const char* path);
BOOL RemoveDirectory(const char* path);
BOOL DeleteFile(const char* path);

// Names (not paths) of the plain files directly inside a folder; symbolic
// links are listed as files, so that deleting them never reaches their target.
std::vector<CString> ListFolderFiles(const char* folder);

// The program file's full path.
CString GetModuleFileName();

// The folder for temporary files, with a trailing '/': private to this user
// (created with mode 0700 and checked to be ours), so that names made in it
// cannot be taken over by someone else.
CString GetTempPath();

// Creates a new empty file folder + "/" + prefix + four hex digits + ".tmp"
// that did not exist before and returns its path in `out`; the number used,
// or 0 on failure. `unique` other than 0 names that one file without creating
// it, as the system call does. A prefix holding '/' is refused.
UINT GetTempFileName(const char* folder, const char* prefix, UINT unique, CString& out);

// Replaces the file by `bytes` through a temporary file in the same folder
// that is flushed and then renamed over it: readers see the old or the new
// content, never a half-written file. A new file gets `newFileMode`; an
// existing one keeps its mode.
bool WriteFileAtomically(const CString& path, const std::string& bytes, unsigned newFileMode = 0644);

// Appends the bytes to the file, creating it with mode 0600 (logs and
// records name the user's files); a symbolic link is not followed. False
// when the file cannot be opened or a write fails.
bool AppendToFile(const char* nativePath, const std::string& bytes);

// The whole file; false when it cannot be read. A missing file sets `missing`.
bool ReadWholeFile(const CString& path, std::string& bytes, bool* missing = nullptr);

// Holds an exclusive advisory lock on a folder while it lives, so that two
// processes that read, change and rewrite a file of that folder take turns.
class FolderLock {
public:
    explicit FolderLock(const CString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};
