#pragma once

// A floor plan as one file (*.fqvt): the plan folder's files packed into one
// payload (a count, then per file its name in code page 932 and its bytes,
// every number 32-bit little-endian) kept in a gzip stream. Packing and
// unpacking happen here with zlib; no archiver program is started. Also the
// folder helpers the floor-plan palette shares with the archive.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace FloorPlanArchive {

// A name of an entry holds at most this many bytes.
constexpr size_t kMaxNameBytes = 259;
// Files of this size or more cannot be told in the payload's 32-bit sizes.
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFull;
// Unpacking stops above this many bytes, so that a tiny archive cannot
// fill the disk.
constexpr size_t kMaxPayloadBytes = size_t(1) << 31;
// What one import may write, all its files together: a plan is its work
// file and pictures of a few megabytes. An archive stating more is refused
// before anything is written; so is an entry larger than this, and the
// export packs no file that large.
constexpr size_t kMaxImportBytes = size_t(256) << 20;
constexpr size_t kMaxEntryBytes = kMaxImportBytes;
// And at most so many files: a plan folder holds a handful.
constexpr uint32_t kMaxImportEntries = 4096;
// Free space an import leaves on the disk beyond its files.
constexpr uint64_t kImportSpareBytes = uint64_t(64) << 20;

struct Entry {
    CString name;
    std::string data;
};

enum class ExportResult {
    Ok,
    EmptyFolder,   // "間取りファイルが不正です。"
    CannotRead,    // "ファイルが読み込みできません。"
    CannotCreate,  // "ファイルが作成できません。"
    PackFailed,    // "間取り図の出力に失敗しました。"
};

enum class ImportResult {
    Ok,
    Damaged,       // not a gzip stream, or a payload cut short or naming no plain file
    CannotCreate,  // "ファイルが作成できません。"
    NoWorkFile,    // no entry ending in ".rpz"
    TooLarge,      // states more files or bytes than a plan holds (kMaxImportBytes)
    NoSpace,       // the disk has no room for the files and kImportSpareBytes
};

// A plain file name of an archive entry: not empty, at most kMaxNameBytes,
// no "\", "/" or ":", not "." or "..".
bool IsPlainEntryName(const CString& name);

// The payload bytes of the entries, in their order.
std::string WritePayload(const std::vector<Entry>& entries);
// The entries of a payload; false for a count, length or name that the bytes
// left cannot hold or that names no plain file, and for an entry larger than
// kMaxEntryBytes. entries is then empty.
bool ReadPayload(const BYTE* data, size_t size, std::vector<Entry>& entries);

// The entries of a plan folder in its listing order; a sub-folder, an
// unreadable file or one of 4 GiB or more gives CannotRead.
ExportResult CollectPlanFolder(const CString& planFolder, std::vector<Entry>& entries);

// Writes the plan folder as an archive. The archive is written under a
// temporary name and renamed over an old one, so a failure keeps the old.
ExportResult ExportFloorPlanArchive(const CString& archivePath, const CString& planFolder);
// Unpacks an archive into planFolder (created when missing) and renames its
// first work file (*.rpz, any case, in listing order) to planName + ".rpz".
// A damaged or too large archive, or one the disk has no room for, writes
// nothing; one that fails while its files are written takes them away again
// (and the folder, when the import made it).
ImportResult ImportFloorPlanArchive(const CString& archivePath, const CString& planFolder, const CString& planName);

// 1 when the folder does not exist, else the first n from 2 for which
// folder + "(" + n + ")" does not.
int GetUniqueFolderNumber(const CString& folder);
// Copies every file of source into target (created when missing); false
// when the target cannot be made or a file cannot be copied.
bool CopyFolderContents(const CString& source, const CString& target);
// Deletes the folder with everything in it; false when something stays.
bool DeleteFolderTree(const CString& folder);

} // namespace FloorPlanArchive
