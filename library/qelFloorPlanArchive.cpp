#include "library/qelFloorPlanArchive.h"

#include "library/qelOrderFile.h"
#include "platform/io/Gzip.h"
#include "platform/io/SafeSave.h"
#include "platform/system/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// Opens a plan file for packing: a regular file of at most kMaxEntryBytes
// (an archive an import refuses is never written), never waiting for a
// pipe's writer; -1 otherwise.
int OpenPlainFile(const std::string& path, uint64_t& size)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxEntryBytes) {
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

namespace {

// Reads a payload as it is unpacked, piece by piece: the count, then each
// entry's name and its bytes, handed on as they arrive. Each entry is
// refused at its header when it states more than a plan's file can be, so
// a small archive claiming a huge entry is found out before it is unpacked.
class PayloadParser {
public:
    struct Sink {
        virtual ~Sink() = default;
        virtual bool Begin(const CString& name, size_t size) = 0;
        virtual bool Bytes(const BYTE* data, size_t size) = 0;
        virtual bool End() = 0;
    };

    explicit PayloadParser(Sink& sink)
        : m_sink(sink)
    {
    }

    bool Take(const BYTE* data, size_t size)
    {
        while (size > 0) {
            if (m_step == Step::Done)
                return true; // what follows the last entry is not read
            if (m_step == Step::Data) {
                const size_t n = std::min<size_t>(size, m_left);
                if (!m_sink.Bytes(data, n))
                    return false;
                data += n, size -= n, m_left -= n;
                if (m_left == 0 && !EndEntry())
                    return false;
                continue;
            }
            const size_t n = std::min(size, m_want - m_field.size());
            m_field.append(reinterpret_cast<const char*>(data), n);
            data += n, size -= n;
            if (m_field.size() == m_want && !FieldDone())
                return false;
        }
        return true;
    }

    // Every entry the count promised came whole.
    bool Complete() const { return m_step == Step::Done; }

private:
    enum class Step { Count, NameLength, Name, DataLength, Data, Done };

    uint32_t FieldU32() const
    {
        const BYTE* b = reinterpret_cast<const BYTE*>(m_field.data());
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    void Expect(Step step, size_t bytes)
    {
        m_step = step;
        m_want = bytes;
        m_field.clear();
    }
    bool NextEntry()
    {
        if (m_entries == 0)
            Expect(Step::Done, 0);
        else
            Expect(Step::NameLength, 4);
        return true;
    }
    bool EndEntry()
    {
        --m_entries;
        return m_sink.End() && NextEntry();
    }
    bool FieldDone()
    {
        switch (m_step) {
        case Step::Count:
            m_entries = FieldU32();
            return NextEntry();
        case Step::NameLength: {
            const uint32_t length = FieldU32();
            if (length == 0 || length > kMaxNameBytes)
                return false;
            Expect(Step::Name, length);
            return true;
        }
        case Step::Name:
            m_name = CString(m_field.c_str());
            if (size_t(m_name.GetLength()) != m_field.size() || !IsPlainEntryName(m_name))
                return false;
            Expect(Step::DataLength, 4);
            return true;
        case Step::DataLength:
            m_left = FieldU32();
            if (!m_sink.Begin(m_name, m_left) || m_left > kMaxEntryBytes)
                return false;
            Expect(Step::Data, 0);
            return m_left > 0 || EndEntry();
        default:
            return false;
        }
    }

    Sink& m_sink;
    Step m_step = Step::Count;
    size_t m_want = 4;
    std::string m_field;
    uint32_t m_entries = 0;
    CString m_name;
    size_t m_left = 0;
};

// Only looks: the names and sizes are checked, the bytes dropped, and what
// the entries add up to is counted against what one import may write.
struct CheckingSink : PayloadParser::Sink {
    bool Begin(const CString&, size_t size) override
    {
        ++entries;
        bytes += size;
        tooLarge = tooLarge || entries > kMaxImportEntries || bytes > kMaxImportBytes;
        return !tooLarge;
    }
    bool Bytes(const BYTE*, size_t) override { return true; }
    bool End() override { return true; }

    uint64_t entries = 0;
    uint64_t bytes = 0;
    bool tooLarge = false;
};

// Writes each entry into the plan folder as its bytes arrive, and keeps the
// names it wrote so that a failed import can take them away.
struct WritingSink : PayloadParser::Sink {
    explicit WritingSink(const CString& folder)
        : folder(folder)
    {
    }
    bool Begin(const CString& name, size_t) override
    {
        written.push_back(JoinPath(folder, name));
        file = std::make_unique<CSafeSaveFile>(written.back());
        return file->IsOpen();
    }
    bool Bytes(const BYTE* data, size_t size) override { return file->Write(data, size); }
    bool End() override
    {
        const bool committed = file->Commit();
        file.reset();
        return committed;
    }

    CString folder;
    std::unique_ptr<CSafeSaveFile> file;
    std::vector<CString> written;
};

// The space free to us on the disk that holds path or its nearest existing
// folder; the most there is when it cannot be told.
uint64_t FreeBytesAt(std::string path)
{
    while (!path.empty()) {
        struct statvfs fs;
        if (statvfs(path.c_str(), &fs) == 0)
            return uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
        if ((errno != ENOENT && errno != ENOTDIR) || path == "/")
            break;
        const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
        if (slash == std::string::npos)
            break;
        path.resize(slash ? slash : 1);
    }
    return UINT64_MAX;
}

// Keeps every entry.
struct CollectingSink : PayloadParser::Sink {
    bool Begin(const CString& name, size_t) override
    {
        entries.push_back({name, std::string()});
        return true;
    }
    bool Bytes(const BYTE* data, size_t size) override
    {
        entries.back().data.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    bool End() override { return true; }

    std::vector<Entry> entries;
};

// Pieces of unpacked payload handed to the parser at a time.
constexpr size_t kUnpackPiece = size_t(256) << 10;

} // namespace

bool ReadPayload(const BYTE* data, size_t size, std::vector<Entry>& entries)
{
    entries.clear();
    CollectingSink collecting;
    PayloadParser parser(collecting);
    if (!data || !parser.Take(data, size) || !parser.Complete())
        return false;
    entries = std::move(collecting.entries);
    return true;
}

ImportResult ImportFloorPlanArchive(const CString& archivePath, const CString& planFolder, const CString& planName)
{
    std::string packed;
    if (!ReadWholeFile(archivePath, packed))
        return ImportResult::Damaged;
    const BYTE* data = reinterpret_cast<const BYTE*>(packed.data());
    // The payload is unpacked twice through one small buffer, never held
    // whole: first to check the checksums, the names and every stated size,
    // writing nothing, then into the plan's files.
    CheckingSink checking;
    PayloadParser check(checking);
    if (!Gzip::Stream(data, packed.size(), kMaxPayloadBytes, kUnpackPiece,
                      [&](const BYTE* p, size_t n) { return check.Take(p, n); }, true) ||
        !check.Complete())
        return checking.tooLarge ? ImportResult::TooLarge : ImportResult::Damaged;
    const std::string native = NativePath(planFolder);
    if (FreeBytesAt(native) < checking.bytes + kImportSpareBytes)
        return ImportResult::NoSpace;
    struct stat st;
    const bool folderWasThere = stat(native.c_str(), &st) == 0;
    if (!CreateFolderTree(planFolder))
        return ImportResult::CannotCreate;
    WritingSink writing(planFolder);
    PayloadParser write(writing);
    if (!Gzip::Stream(data, packed.size(), kMaxPayloadBytes, kUnpackPiece,
                      [&](const BYTE* p, size_t n) { return write.Take(p, n); }) ||
        !write.Complete()) {
        // The disk may have filled meanwhile: what this import wrote goes.
        writing.file.reset();
        if (!folderWasThere)
            DeleteFolderTree(planFolder);
        else
            for (const CString& path : writing.written)
                std::remove(NativePath(path).c_str());
        return ImportResult::CannotCreate;
    }
    packed.clear();
    packed.shrink_to_fit();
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
