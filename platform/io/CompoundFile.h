#pragma once

// Compound (structured-storage) files: storages holding streams and further
// storages, kept in memory while open and written whole on Commit, through a
// temporary file that replaces the target only once it is complete. Element
// names are compared without regard to case, as the format does.
//
// A flat (non-compound) file opened for reading shows as a storage with the
// one stream "Contents" holding the file's bytes; the file is not touched.

#include "platform/io/CFile.h"

#include <memory>
#include <vector>

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT STG_E_FILENOTFOUND = HRESULT(0x80030002);
constexpr HRESULT STG_E_ACCESSDENIED = HRESULT(0x80030005);
constexpr HRESULT STG_E_WRITEFAULT = HRESULT(0x8003001D);
constexpr HRESULT STG_E_MEDIUMFULL = HRESULT(0x80030070);
constexpr HRESULT STG_E_READFAULT = HRESULT(0x8003001E);
constexpr HRESULT STG_E_FILEALREADYEXISTS = HRESULT(0x80030050);
constexpr HRESULT STG_E_INVALIDHEADER = HRESULT(0x800300FB);
constexpr HRESULT STG_E_DOCFILECORRUPT = HRESULT(0x80030109);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;
constexpr DWORD STGM_CONVERT = 0x00020000;

constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;

struct STATSTG {
    CString name;
    DWORD type = 0;
    ULONGLONG size = 0;
};

// A CFile over one stream's bytes; writes land in the storage at once.
class CStreamFile : public CFile {
public:
    explicit CStreamFile(std::shared_ptr<std::vector<BYTE>> data, const CString& name);

    BOOL Open(const char* path, UINT flags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG GetLength() const override { return m_data->size(); }
    void SetLength(ULONGLONG length) override;
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

private:
    std::shared_ptr<std::vector<BYTE>> m_data;
    size_t m_pos = 0;
};

class CStorage {
public:
    CStorage() = default;
    CStorage(const CStorage&) = delete;
    CStorage& operator=(const CStorage&) = delete;
    virtual ~CStorage() = default;

    // NULL when there is no such sub-storage.
    CStorage* OpenStorage(const char* name);
    // A new empty sub-storage, replacing any element of that name.
    CStorage* CreateStorage(const char* name);
    // NULL when there is no such stream.
    std::unique_ptr<CFile> OpenStream(const char* name);
    // A new empty stream, replacing any element of that name.
    std::unique_ptr<CFile> CreateStream(const char* name);
    std::vector<STATSTG> EnumElements() const;
    BOOL DestroyElement(const char* name);

private:
    friend class CRootStorage;
    friend class CompoundWriter;
    friend class CompoundReader;
    struct Element {
        CString name;
        std::unique_ptr<CStorage> storage;          // set for a storage
        std::shared_ptr<std::vector<BYTE>> data;    // set for a stream
    };
    Element* find(const char* name);
    const Element* find(const char* name) const;
    Element& replace(const char* name);

    std::vector<Element> m_elements;
};

class CRootStorage : public CStorage {
public:
    const CString& GetPath() const { return m_path; }
    BOOL IsWritable() const { return m_writable; }
    // Writes the whole tree to the path; the old file stays until the new one
    // is complete. STG_E_ACCESSDENIED for a storage opened read-only.
    HRESULT Commit();

private:
    friend HRESULT StgCreateDocfile(const char*, DWORD, std::unique_ptr<CRootStorage>&);
    friend HRESULT StgOpenStorage(const char*, DWORD, std::unique_ptr<CRootStorage>&);
    CString m_path;
    BOOL m_writable = FALSE;
};

// S_OK for a compound file, S_FALSE for any other file, STG_E_FILENOTFOUND
// when it cannot be opened.
HRESULT StgIsStorageFile(const char* path);

// A new storage for path. STGM_CREATE replaces an existing file (on Commit);
// STGM_CONVERT keeps a flat file's bytes as the stream "Contents"; with
// neither, an existing file gives STG_E_FILEALREADYEXISTS. Nothing is
// written before Commit.
HRESULT StgCreateDocfile(const char* path, DWORD mode, std::unique_ptr<CRootStorage>& out);

// Opens an existing compound file; a flat file gives STG_E_FILEALREADYEXISTS
// (open it with StgCreateDocfile and STGM_CONVERT), a damaged one
// STG_E_DOCFILECORRUPT.
HRESULT StgOpenStorage(const char* path, DWORD mode, std::unique_ptr<CRootStorage>& out);
