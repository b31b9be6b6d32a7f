/*
 * Holds a compound file as a tree of named elements in memory and uses libgsf only to parse it and
 * to write it out. StgOpenStorage checks the signature, then CompoundReader copies each stream
 * into a vector; StgCreateDocfile starts with an empty tree or wraps a flat file's bytes in one
 * stream. A CStreamFile shares its vector with the element, so edits reach the tree without a
 * flush. CRootStorage::Commit has CompoundWriter walk that tree into a CSafeSaveFile. Storage
 * functions report failure as HRESULT codes, while a bad seek in a stream throws.
 */
#include "platform/io/CompoundFile.h"

#include "platform/io/FreshPages.h"
#include "platform/io/SafeSave.h"
#include "platform/text/Cp932.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
const char kContents[] = "Contents";

// Commit and StgOpenStorage both call this before they use libgsf; call_once lets them do so from
// several threads.
void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Takes over one reference and drops it at the end of the scope, so early returns need no cleanup.
template <typename T>
struct GObjectPtr {
    T* p = nullptr;
    explicit GObjectPtr(T* x = nullptr) : p(x) {}
    GObjectPtr(const GObjectPtr&) = delete;
    ~GObjectPtr() { if (p) g_object_unref(p); }
    T* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

bool readWholeFile(const std::string& osPath, std::vector<BYTE>& out, int& err)
{
    int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return false;
    }
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    out.resize(done);
    ::close(fd);
    return true;
}

mode_t currentUmask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool fileExists(const std::string& osPath)
{
    struct stat st;
    return ::stat(osPath.c_str(), &st) == 0;
}

} // namespace

// --- CStreamFile ----------------------------------------------------------

CStreamFile::CStreamFile(std::shared_ptr<std::vector<BYTE>> data, const CString& name)
    : m_data(std::move(data))
{
    m_path = name;
}

BOOL CStreamFile::Open(const char*, UINT, CFileException* error)
{
    if (error)
        *error = CFileException(CFileException::genericException);
    return FALSE;
}

UINT CStreamFile::Read(void* buffer, UINT count)
{
    if (m_pos >= m_data->size())
        return 0;
    size_t n = std::min<size_t>(count, m_data->size() - m_pos);
    std::memcpy(buffer, m_data->data() + m_pos, n);
    m_pos += n;
    return UINT(n);
}

void CStreamFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    const BYTE* bytes = static_cast<const BYTE*>(buffer);
    // A seek past the end leaves zeros up to the write.
    if (m_pos > m_data->size())
        m_data->resize(m_pos);
    // What lies past the end is appended, not zero-filled first and then
    // copied over.
    const size_t over = std::min<size_t>(count, m_data->size() - m_pos);
    if (over)
        std::memcpy(m_data->data() + m_pos, bytes, over);
    // With 10 bytes, position 8 and a count of 5, 2 bytes are overwritten above, 3 are appended
    // here and the position becomes 13.
    m_data->insert(m_data->end(), bytes + over, bytes + count);
    m_pos += count;
}

ULONGLONG CStreamFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == current ? LONGLONG(m_pos) : from == end ? LONGLONG(m_data->size()) : 0;
    if (base + offset < 0)
        throw CFileException(CFileException::badSeek, -1, m_path);
    m_pos = size_t(base + offset);
    return m_pos;
}

void CStreamFile::SetLength(ULONGLONG length)
{
    // Growth adds zero bytes. A position beyond the new end is pulled back to it, unlike after
    // Seek, which may leave it there.
    m_data->resize(size_t(length));
    if (m_pos > m_data->size())
        m_pos = m_data->size();
}

// --- CStorage -------------------------------------------------------------

CStorage::Element* CStorage::find(const char* name)
{
    for (auto& e : m_elements)
        if (e.name.CompareNoCase(name) == 0)
            return &e;
    return nullptr;
}

const CStorage::Element* CStorage::find(const char* name) const
{
    return const_cast<CStorage*>(this)->find(name);
}

// Returns an element with neither storage nor data; the caller must set one of them at once, since
// CompoundWriter takes an element without a storage for a stream and dereferences data. An
// existing element keeps its place in the order but takes the new spelling of the name. The
// reference holds only until an element is added or removed.
CStorage::Element& CStorage::replace(const char* name)
{
    if (Element* e = find(name)) {
        e->name = name;
        e->storage.reset();
        e->data.reset();
        return *e;
    }
    m_elements.push_back(Element{CString(name), nullptr, nullptr});
    return m_elements.back();
}

CStorage* CStorage::OpenStorage(const char* name)
{
    Element* e = find(name);
    return e ? e->storage.get() : nullptr;
}

CStorage* CStorage::CreateStorage(const char* name)
{
    Element& e = replace(name);
    e.storage = std::make_unique<CStorage>();
    // The tree keeps ownership. The pointer survives growth of m_elements, which moves only the
    // unique_ptr, but not the replacement or removal of this element.
    return e.storage.get();
}

std::unique_ptr<CFile> CStorage::OpenStream(const char* name)
{
    Element* e = find(name);
    if (!e || !e->data)
        return nullptr;
    // The vector is shared, so the stream stays usable after its element is replaced or destroyed,
    // but what it writes then no longer reaches Commit.
    return std::make_unique<CStreamFile>(e->data, e->name);
}

std::unique_ptr<CFile> CStorage::CreateStream(const char* name)
{
    Element& e = replace(name);
    e.data = std::make_shared<std::vector<BYTE>>();
    return std::make_unique<CStreamFile>(e.data, e.name);
}

std::vector<STATSTG> CStorage::EnumElements() const
{
    std::vector<STATSTG> out;
    for (const auto& e : m_elements)
        out.push_back(STATSTG{e.name, e.storage ? STGTY_STORAGE : STGTY_STREAM,
                              e.data ? ULONGLONG(e.data->size()) : 0});
    return out;
}

BOOL CStorage::DestroyElement(const char* name)
{
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
        if (it->name.CompareNoCase(name) == 0) {
            m_elements.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// --- reading and writing through libgsf -------------------------------------

class CompoundReader {
public:
    // Copies one level of the file into the storage and calls itself for sub-storages. fileSize
    // bounds each stream's size at every depth. On failure the storage is left partly filled, and
    // StgOpenStorage then discards the whole tree.
    static HRESULT load(GsfInfile* in, CStorage& into, gsf_off_t fileSize)
    {
        const int n = gsf_infile_num_children(in);
        for (int i = 0; i < n; ++i) {
            const char* rawName = gsf_infile_name_by_index(in, i);
            CString name(Utf8ToCp932(rawName ? rawName : ""));
            GObjectPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
            if (!child)
                return STG_E_DOCFILECORRUPT;
            // A stream can be a GsfInfile too; its negative child count tells it from a storage,
            // while an empty storage has 0.
            if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
                HRESULT hr = load(GSF_INFILE(child.get()), *into.CreateStorage(name), fileSize);
                if (FAILED(hr))
                    return hr;
                continue;
            }
            gsf_off_t size = gsf_input_size(child.get());
            // A stream cannot be larger than the file holding it, so a damaged size is refused
            // before memory is reserved for it.
            if (size < 0 || size > fileSize)
                return STG_E_DOCFILECORRUPT;
            // Read straight into a buffer of the stream's size: growing one
            // piece by piece touched twice the memory and copied it over.
            auto data = std::make_shared<std::vector<BYTE>>();
            // The order matters: reserve obtains memory without touching it, PrepareFreshPages
            // maps it, and resize then fills it without moving the buffer.
            data->reserve(size_t(size));
            PrepareFreshPages(data->data(), size_t(size));
            data->resize(size_t(size));
            for (gsf_off_t done = 0; done < size;) {
                // At most 1 GiB per read: a stream of 2.5 GiB takes reads of 1, 1 and 0.5 GiB.
                const size_t chunk = size_t(std::min<gsf_off_t>(size - done, gsf_off_t(1) << 30));
                if (!gsf_input_read(child.get(), chunk, data->data() + done))
                    return STG_E_READFAULT;
                done += gsf_off_t(chunk);
            }
            // Should two names differ only in case, the later element replaces the earlier.
            into.replace(name).data = std::move(data);
        }
        return S_OK;
    }
};

class CompoundWriter {
public:
    static bool write(GsfOutfile* out, const CStorage& storage)
    {
        for (const auto& e : storage.m_elements) {
            std::string name = Cp932ToUtf8(e.name.str());
            if (e.storage) {
                GsfOutput* child = gsf_outfile_new_child(out, name.c_str(), TRUE);
                if (!child)
                    return false;
                bool ok = write(GSF_OUTFILE(child), *e.storage);
                // The close stands first so that it runs even after a failed write.
                ok = gsf_output_close(child) && ok;
                g_object_unref(child);
                if (!ok)
                    return false;
            } else {
                GsfOutput* child = gsf_outfile_new_child(out, name.c_str(), FALSE);
                if (!child)
                    return false;
                // An empty stream skips the write but still gets its child, so it exists in the
                // file.
                bool ok = e.data->empty() || gsf_output_write(child, e.data->size(), e.data->data());
                ok = gsf_output_close(child) && ok;
                g_object_unref(child);
                if (!ok)
                    return false;
            }
        }
        return true;
    }
};

HRESULT CRootStorage::Commit()
{
    if (!m_writable)
        return STG_E_ACCESSDENIED;
    initGsf();
    // 0666 less the umask gives the rights of an ordinary new file: 0644 for a umask of 022.
    CSafeSaveFile file(m_path, 0666 & ~currentUmask());
    if (!file.IsOpen())
        return file.Error() == EACCES || file.Error() == EROFS ? STG_E_ACCESSDENIED : STG_E_WRITEFAULT;
    bool ok = false;
    int writeError = 0;
    {
        // TRUE keeps the FILE open when the sink closes, since it belongs to the CSafeSaveFile,
        // which is committed only afterwards.
        GObjectPtr<GsfOutput> sink(gsf_output_stdio_new_FILE(file.TempPath().c_str(), file.Stream(), TRUE));
        if (sink) {
            GObjectPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
            if (ole) {
                ok = CompoundWriter::write(ole.get(), *this);
                ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
            }
            // The sink may be closed already; closing it twice would count as a failure.
            ok = (gsf_output_is_closed(sink.get()) || gsf_output_close(sink.get())) && ok;
        }
        // Saved at once, because later calls may change errno.
        if (!ok)
            writeError = errno;
    }
    if (ok && file.Commit())
        return S_OK;
    const int err = file.Error() ? file.Error() : writeError;
    // A full disk is named as such: the user can do something about it.
    return err == ENOSPC || err == EDQUOT || err == EFBIG ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
}

HRESULT StgIsStorageFile(const char* path)
{
    int fd = ::open(OsPath(CString(path)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return STG_E_FILENOTFOUND;
    BYTE head[8] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return (n == 8 && std::memcmp(head, kSignature, 8) == 0) ? S_OK : S_FALSE;
}

HRESULT StgCreateDocfile(const char* path, DWORD mode, std::unique_ptr<CRootStorage>& out)
{
    out.reset();
    const std::string osPath = OsPath(CString(path));
    auto root = std::make_unique<CRootStorage>();
    root->m_path = path;
    root->m_writable = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
    if (fileExists(osPath)) {
        // STGM_CONVERT is tested first and so wins over STGM_CREATE when both are set.
        if (mode & STGM_CONVERT) {
            std::vector<BYTE> bytes;
            int err = 0;
            if (!readWholeFile(osPath, bytes, err))
                return err == ENOENT ? STG_E_FILENOTFOUND : STG_E_ACCESSDENIED;
            // The CStreamFile goes away with this block; the bytes stay in the root's element.
            auto stream = root->CreateStream(kContents);
            stream->Write(bytes.data(), UINT(bytes.size()));
        } else if (!(mode & STGM_CREATE)) {
            return STG_E_FILEALREADYEXISTS;
        }
    }
    out = std::move(root);
    return S_OK;
}

HRESULT StgOpenStorage(const char* path, DWORD mode, std::unique_ptr<CRootStorage>& out)
{
    out.reset();
    HRESULT kind = StgIsStorageFile(path);
    // S_FALSE is 1, which FAILED does not catch, so the result is compared with S_OK.
    if (kind != S_OK)
        return kind == S_FALSE ? STG_E_FILEALREADYEXISTS : kind;
    initGsf();
    const std::string osPath = OsPath(CString(path));
    struct stat st;
    if (::stat(osPath.c_str(), &st) != 0)
        return STG_E_FILENOTFOUND;

    GError* err = nullptr;
    GObjectPtr<GsfInput> input(gsf_input_stdio_new(osPath.c_str(), &err));
    if (err) {
        g_error_free(err);
        // GLib expects a null error pointer at the next call, so the freed one is cleared.
        err = nullptr;
    }
    if (!input)
        return STG_E_ACCESSDENIED;
    GObjectPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &err));
    if (err)
        g_error_free(err);
    if (!ole)
        return STG_E_DOCFILECORRUPT;

    auto root = std::make_unique<CRootStorage>();
    root->m_path = path;
    root->m_writable = (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
    HRESULT hr = CompoundReader::load(ole.get(), *root, gsf_off_t(st.st_size));
    if (FAILED(hr))
        return hr;
    // out is set only here, so after any failure above it is null.
    out = std::move(root);
    return S_OK;
}
