#include "library/qelFloorPlanArchive.h"

#include "library/qelOrderFile.h"
#include "platform/io/Gzip.h"
#include "platform/io/SafeSave.h"
#include "platform/system/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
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

// An entry of an unpacked payload, its bytes left where they are.
struct EntryView {
    CString name;
    const BYTE* data = nullptr;
    size_t size = 0;
};

bool ViewPayload(const BYTE* data, size_t size, std::vector<EntryView>& entries)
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
    std::vector<EntryView> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0, dataLength = 0;
        if (!GetU32(p, end, nameLength) || nameLength == 0 || nameLength > kMaxNameBytes
            || nameLength > size_t(end - p))
            return false;
        EntryView e;
        e.name = CString(std::string(reinterpret_cast<const char*>(p), nameLength).c_str());
        if (size_t(e.name.GetLength()) != nameLength || !IsPlainEntryName(e.name))
            return false;
        p += nameLength;
        if (!GetU32(p, end, dataLength) || dataLength > size_t(end - p))
            return false;
        e.data = p;
        e.size = dataLength;
        p += dataLength;
        read.push_back(std::move(e));
    }
    entries = std::move(read);
    return true;
}

// Packs what it is given straight into the archive being saved, through
// buffers of a fixed size: a large plan never sits in memory whole, where
// fresh pages would cost more than the packing.
class ArchiveWriter {
public:
    static constexpr size_t kPiece = size_t(256) << 10;

    explicit ArchiveWriter(CSafeSaveFile& file)
        : m_file(file)
        , m_out(new Bytef[kPiece])
    {
        // The same stream a one-piece gzip of the payload gives.
        m_started = deflateInit2(&m_z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        m_ok = m_started;
    }
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;
    ~ArchiveWriter()
    {
        if (m_started)
            deflateEnd(&m_z);
    }

    bool Put(const void* data, size_t size)
    {
        const Bytef* p = static_cast<const Bytef*>(data);
        while (m_ok && size > 0) {
            const size_t n = std::min(size, kPiece);
            Run(p, n, Z_NO_FLUSH);
            p += n;
            size -= n;
        }
        return m_ok;
    }
    bool Finish() { return Run(nullptr, 0, Z_FINISH); }

private:
    bool Run(const Bytef* data, size_t size, int flush)
    {
        if (!m_ok)
            return false;
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = uInt(size);
        for (;;) {
            m_z.next_out = m_out.get();
            m_z.avail_out = uInt(kPiece);
            const int rc = deflate(&m_z, flush);
            if (rc == Z_STREAM_ERROR)
                return m_ok = false;
            const size_t made = kPiece - m_z.avail_out;
            if (made > 0 && !m_file.Write(m_out.get(), made))
                return m_ok = false;
            if (flush == Z_FINISH ? rc == Z_STREAM_END : (m_z.avail_in == 0 && m_z.avail_out != 0))
                return true;
        }
    }

    CSafeSaveFile& m_file;
    std::unique_ptr<Bytef[]> m_out;
    z_stream m_z{};
    bool m_started = false;
    bool m_ok = false;
};

// Opens a plan file for packing: a regular file below kMaxFileBytes, never
// waiting for a pipe's writer; -1 otherwise.
int OpenPlainFile(const std::string& path, uint64_t& size)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) >= kMaxFileBytes) {
        close(fd);
        return -1;
    }
    size = uint64_t(st.st_size);
    return fd;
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
    std::vector<EntryView> views;
    if (!ViewPayload(data, size, views))
        return false;
    std::vector<Entry> read;
    read.reserve(views.size());
    for (const EntryView& v : views)
        read.push_back({v.name, std::string(reinterpret_cast<const char*>(v.data), v.size)});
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
    const std::string folder = NativePath(planFolder);
    std::vector<DirEntry> listed;
    ListFolder(folder, listed);
    if (listed.empty())
        return ExportResult::EmptyFolder;
    for (const DirEntry& d : listed)
        if (d.folder || size_t(PathFromNative(d.native).GetLength()) > kMaxNameBytes)
            return ExportResult::CannotRead;

    // Each file goes from the disk through the packer into the archive; a
    // failure on the way drops the temporary file and keeps an old archive.
    CSafeSaveFile file(archivePath);
    if (!file.IsOpen())
        return ExportResult::PackFailed;
    ArchiveWriter out(file);
    std::string head;
    PutU32(head, uint32_t(listed.size()));
    if (!out.Put(head.data(), head.size()))
        return ExportResult::PackFailed;
    const std::unique_ptr<char[]> buffer(new char[ArchiveWriter::kPiece]);
    for (const DirEntry& d : listed) {
        uint64_t size = 0;
        const int fd = OpenPlainFile(Child(folder, d.native), size);
        if (fd < 0)
            return ExportResult::CannotRead;
        const CString name = PathFromNative(d.native);
        head.clear();
        PutU32(head, uint32_t(name.GetLength()));
        head.append(name.GetString(), size_t(name.GetLength()));
        PutU32(head, uint32_t(size));
        bool put = out.Put(head.data(), head.size());
        // Exactly the size the file had when opened: one that shrinks on the
        // way comes short and is refused.
        while (put && size > 0) {
            const ssize_t n = read(fd, buffer.get(), size_t(std::min<uint64_t>(size, ArchiveWriter::kPiece)));
            if (n <= 0) {
                close(fd);
                return ExportResult::CannotRead;
            }
            put = out.Put(buffer.get(), size_t(n));
            size -= uint64_t(n);
        }
        close(fd);
        if (!put)
            return ExportResult::PackFailed;
    }
    if (!out.Finish() || !file.Commit())
        return ExportResult::PackFailed;
    return ExportResult::Ok;
}

ImportResult ImportFloorPlanArchive(const CString& archivePath, const CString& planFolder, const CString& planName)
{
    std::string packed;
    if (!ReadWholeFile(archivePath, packed))
        return ImportResult::Damaged;
    // The gzip trailer tells the unpacked size (modulo 4 GiB): the payload
    // is made at its size at once instead of growing by copies. Never more
    // than deflate can expand the bytes there are, so a hostile trailer
    // claims nothing.
    size_t expected = 0;
    if (packed.size() >= 18) {
        const BYTE* t = reinterpret_cast<const BYTE*>(packed.data()) + packed.size() - 4;
        expected = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
        expected = std::min({expected, packed.size() * 1032, kMaxPayloadBytes});
    }
    std::vector<BYTE> payload;
    if (!Gzip::Decompress(reinterpret_cast<const BYTE*>(packed.data()), packed.size(), payload, kMaxPayloadBytes,
                          expected))
        return ImportResult::Damaged;
    packed.clear();
    packed.shrink_to_fit();
    std::vector<EntryView> entries;
    if (!ViewPayload(payload.data(), payload.size(), entries))
        return ImportResult::Damaged;
    if (!CreateFolderTree(planFolder))
        return ImportResult::CannotCreate;
    for (const EntryView& e : entries) {
        CSafeSaveFile file(JoinPath(planFolder, e.name));
        if (!file.Write(e.data, e.size) || !file.Commit())
            return ImportResult::CannotCreate;
    }
    payload.clear();
    payload.shrink_to_fit();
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
