#include "library/qelFloorPlanArchive.h"

#include "library/qelOrderFile.h"
#include "platform/io/Gzip.h"
#include "platform/system/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace FloorPlanArchive {

namespace {

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A little-endian 32-bit field, or false when fewer than four bytes are left.
bool GetU32(const BYTE*& p, const BYTE* end, uint32_t& v)
{
    if (end - p < 4)
        return false;
    v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    return true;
}

struct DirEntry {
    std::string native;  // name as the system spells it
    bool folder = false;
};

// Every entry but "." and "..", in the order the system lists them; a
// symbolic link counts as what it is, never as its target.
bool ListFolder(const std::string& folder, std::vector<DirEntry>& out)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    while (dirent* e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
            continue;
        struct stat st;
        DirEntry entry{e->d_name, false};
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            entry.folder = S_ISDIR(st.st_mode);
        out.push_back(entry);
    }
    closedir(dir);
    return true;
}

std::string Child(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The whole plain file; false for anything else, for a read that comes
// short and for a file too large for the payload. A pipe is opened without
// waiting for a writer, and then refused.
ExportResult ReadPlainFile(const std::string& path, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return ExportResult::CannotRead;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) >= kMaxFileBytes) {
        close(fd);
        return ExportResult::CannotRead;
    }
    try {
        bytes.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        close(fd);
        return ExportResult::CannotCreate;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            return ExportResult::CannotRead;
        }
        done += size_t(n);
    }
    close(fd);
    return ExportResult::Ok;
}

bool CopyTree(const std::string& from, const std::string& to)
{
    std::vector<DirEntry> entries;
    if (!ListFolder(from, entries) || (mkdir(to.c_str(), 0755) != 0 && errno != EEXIST))
        return false;
    bool ok = true;
    for (const DirEntry& e : entries) {
        const std::string source = Child(from, e.native), target = Child(to, e.native);
        if (e.folder) {
            ok = CopyTree(source, target) && ok;
            continue;
        }
        std::string bytes;
        ok = ReadPlainFile(source, bytes) == ExportResult::Ok
             && WriteFileAtomically(PathFromNative(target), bytes) && ok;
    }
    return ok;
}

bool RemoveTree(const std::string& folder)
{
    std::vector<DirEntry> entries;
    if (!ListFolder(folder, entries))
        return false;
    for (const DirEntry& e : entries) {
        const std::string path = Child(folder, e.native);
        if (e.folder)
            RemoveTree(path);
        else
            unlink(path.c_str());
    }
    return rmdir(folder.c_str()) == 0;
}

} // namespace

bool IsPlainEntryName(const CString& name)
{
    const size_t n = size_t(name.GetLength());
    if (n == 0 || n > kMaxNameBytes || name == "." || name == "..")
        return false;
    const BYTE* p = reinterpret_cast<const BYTE*>(name.GetString());
    for (size_t i = 0; i < n; ++i) {
        const BYTE b = p[i];
        // A trail byte may look like a backslash; it is part of its character.
        if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < n) {
            ++i;
            continue;
        }
        if (b == '\\' || b == '/' || b == ':' || b == 0)
            return false;
    }
    return true;
}

std::string WritePayload(const std::vector<Entry>& entries)
{
    size_t total = 4;
    for (const Entry& e : entries)
        total += 8 + size_t(e.name.GetLength()) + e.data.size();
    std::string out;
    out.reserve(total);
    PutU32(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        PutU32(out, uint32_t(e.name.GetLength()));
        out.append(e.name.GetString(), size_t(e.name.GetLength()));
        PutU32(out, uint32_t(e.data.size()));
        out += e.data;
    }
    return out;
}

bool ReadPayload(const BYTE* data, size_t size, std::vector<Entry>& entries)
{
    entries.clear();
    const BYTE* p = data;
    const BYTE* end = data + size;
    uint32_t count = 0;
    if (!data || !GetU32(p, end, count))
        return false;
    // Each entry takes at least its two lengths and one name byte.
    if (count > size_t(end - p) / 9)
        return false;
    std::vector<Entry> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0, dataLength = 0;
        if (!GetU32(p, end, nameLength) || nameLength == 0 || nameLength > kMaxNameBytes
            || nameLength > size_t(end - p))
            return false;
        Entry e;
        e.name = CString(std::string(reinterpret_cast<const char*>(p), nameLength).c_str());
        if (size_t(e.name.GetLength()) != nameLength || !IsPlainEntryName(e.name))
            return false;
        p += nameLength;
        if (!GetU32(p, end, dataLength) || dataLength > size_t(end - p))
            return false;
        e.data.assign(reinterpret_cast<const char*>(p), dataLength);
        p += dataLength;
        read.push_back(std::move(e));
    }
    entries = std::move(read);
    return true;
}

ExportResult CollectPlanFolder(const CString& planFolder, std::vector<Entry>& entries)
{
    entries.clear();
    const std::string folder = NativePath(planFolder);
    std::vector<DirEntry> listed;
    ListFolder(folder, listed);
    if (listed.empty())
        return ExportResult::EmptyFolder;
    for (const DirEntry& d : listed) {
        Entry e;
        e.name = PathFromNative(d.native);
        if (d.folder || size_t(e.name.GetLength()) > kMaxNameBytes)
            return ExportResult::CannotRead;
        if (const ExportResult r = ReadPlainFile(Child(folder, d.native), e.data); r != ExportResult::Ok)
            return r;
        entries.push_back(std::move(e));
    }
    return ExportResult::Ok;
}

ExportResult ExportFloorPlanArchive(const CString& archivePath, const CString& planFolder)
{
    std::vector<Entry> entries;
    if (const ExportResult r = CollectPlanFolder(planFolder, entries); r != ExportResult::Ok)
        return r;
    std::string payload = WritePayload(entries);
    entries.clear();
    std::vector<BYTE> packed;
    if (!Gzip::Compress(reinterpret_cast<const BYTE*>(payload.data()), payload.size(), packed))
        return ExportResult::PackFailed;
    payload.clear();
    if (!WriteFileAtomically(archivePath, std::string(packed.begin(), packed.end())))
        return ExportResult::PackFailed;
    return ExportResult::Ok;
}

ImportResult ImportFloorPlanArchive(const CString& archivePath, const CString& planFolder, const CString& planName)
{
    std::string packed;
    if (!ReadWholeFile(archivePath, packed))
        return ImportResult::Damaged;
    std::vector<BYTE> payload;
    if (!Gzip::Decompress(reinterpret_cast<const BYTE*>(packed.data()), packed.size(), payload, kMaxPayloadBytes))
        return ImportResult::Damaged;
    packed.clear();
    std::vector<Entry> entries;
    if (!ReadPayload(payload.data(), payload.size(), entries))
        return ImportResult::Damaged;
    payload.clear();
    payload.shrink_to_fit();
    if (!CreateFolderTree(planFolder))
        return ImportResult::CannotCreate;
    for (const Entry& e : entries)
        if (!WriteFileAtomically(JoinPath(planFolder, e.name), e.data))
            return ImportResult::CannotCreate;
    const std::string folder = NativePath(planFolder);
    std::vector<DirEntry> listed;
    ListFolder(folder, listed);
    for (const DirEntry& d : listed) {
        const CString name = PathFromNative(d.native);
        if (d.folder || name.GetLength() < 4)
            continue;
        CString extension = name.Right(4);
        extension.MakeUpper();
        if (extension != ".RPZ")
            continue;
        const std::string target = NativePath(JoinPath(planFolder, planName + ".rpz"));
        return std::rename(Child(folder, d.native).c_str(), target.c_str()) == 0 ? ImportResult::Ok
                                                                                  : ImportResult::CannotCreate;
    }
    return ImportResult::NoWorkFile;
}

int GetUniqueFolderNumber(const CString& folder)
{
    int n = 1;
    CString current = folder;
    for (;;) {
        const DWORD attributes = GetFileAttributes(current);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return n;
        ++n;
        current.Format("%s(%d)", folder.GetString(), n);
    }
}

bool CopyFolderContents(const CString& source, const CString& target)
{
    return CopyTree(NativePath(source), NativePath(target));
}

bool DeleteFolderTree(const CString& folder)
{
    std::string path = NativePath(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return !path.empty() && RemoveTree(path);
}

} // namespace FloorPlanArchive
