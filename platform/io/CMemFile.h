#pragma once

// CMemFile: a file in a growable memory block. The block grows in steps of
// the grow size (a request of n bytes rounds the block up to the next step).
// The allocation hooks are virtual so that a derived file can keep its block
// in memory that outlives it (the clipboard's block, for instance).

#include "platform/io/CFile.h"

#include <cstddef>

class CMemoryException : public CException {
public:
    CString GetErrorMessage() const override;
};

class CMemFile : public CFile {
public:
    explicit CMemFile(UINT growBytes = 1024);
    // A file over an existing block; with growBytes 0 it cannot grow and does
    // not own the block.
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    BOOL Open(const char* path, UINT flags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG length) override;
    void Flush() override {}
    void Close() override;
    void Abort() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    // Hands the block to the caller, who then frees it; the file is empty after.
    BYTE* Detach();

    size_t GetBufferSize() const { return m_nBufferSize; }
    const BYTE* GetData() const { return m_lpBuffer; }

protected:
    virtual BYTE* Alloc(size_t bytes);
    virtual BYTE* Realloc(BYTE* block, size_t bytes);
    virtual void Free(BYTE* block);
    virtual BYTE* Memcpy(BYTE* dst, const BYTE* src, size_t n);
    virtual void GrowFile(size_t newLength);

    UINT m_nGrowBytes = 1024;
    size_t m_nPosition = 0;
    size_t m_nBufferSize = 0;
    size_t m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;
};
