#pragma once

// CArchive: buffered binary reading and writing of little-endian values and
// the class library's string form over a CFile.
//
// String form: a length prefix, then the code-page-932 bytes, no terminator.
// Below 255 the prefix is one byte; below 0xFFFE it is 0xFF and a WORD;
// else 0xFF, 0xFFFF and a DWORD. Reading also accepts the wide-string marker
// (0xFF, 0xFFFE) and converts such a string to code page 932.
//
// Flush keeps the file in step with the archive: after it, a writer's bytes
// are on the file and a reader's file position is exactly past what it has
// read, so that code may go on reading or writing the file directly.

#include "platform/io/CFile.h"

#include <vector>

class CArchiveException : public CException {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, const CString& fileName = CString())
        : m_cause(cause), m_strFileName(fileName) {}
    CString GetErrorMessage() const override;

    int m_cause;
    CString m_strFileName;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // A storing archive flushes what it holds; errors there are swallowed, so
    // writers call Close or Flush themselves to see them.
    ~CArchive();

    BOOL IsLoading() const { return m_mode == load; }
    BOOL IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }

    void Flush();
    void Close();
    void Abort();

    // Raw bytes; Read returns how many were there.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // Reads exactly count bytes or throws endOfFile.
    void ReadExact(void* buffer, UINT count);

    CArchive& operator<<(BYTE v) { return put(&v, 1); }
    CArchive& operator<<(char v) { return put(&v, 1); }
    CArchive& operator<<(WORD v) { return putLE(v); }
    CArchive& operator<<(int16_t v) { return putLE(uint16_t(v)); }
    CArchive& operator<<(int32_t v) { return putLE(uint32_t(v)); }
    CArchive& operator<<(uint32_t v) { return putLE(v); }
    CArchive& operator<<(int64_t v) { return putLE(uint64_t(v)); }
    CArchive& operator<<(uint64_t v) { return putLE(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& s) { WriteString(s); return *this; }

    CArchive& operator>>(BYTE& v) { ReadExact(&v, 1); return *this; }
    CArchive& operator>>(char& v) { ReadExact(&v, 1); return *this; }
    CArchive& operator>>(WORD& v) { v = WORD(getLE(2)); return *this; }
    CArchive& operator>>(int16_t& v) { v = int16_t(getLE(2)); return *this; }
    CArchive& operator>>(int32_t& v) { v = int32_t(uint32_t(getLE(4))); return *this; }
    CArchive& operator>>(uint32_t& v) { v = uint32_t(getLE(4)); return *this; }
    CArchive& operator>>(int64_t& v) { v = int64_t(getLE(8)); return *this; }
    CArchive& operator>>(uint64_t& v) { v = getLE(8); return *this; }
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& s) { s = ReadCString(); return *this; }

    void WriteString(const CString& s);
    CString ReadCString();

private:
    CArchive& put(const void* p, UINT n) { Write(p, n); return *this; }
    template <typename U>
    CArchive& putLE(U v)
    {
        BYTE b[sizeof(U)];
        for (size_t i = 0; i < sizeof(U); ++i)
            b[i] = BYTE(v >> (8 * i));
        return put(b, sizeof(U));
    }
    uint64_t getLE(int n);
    void fillBuffer();
    // What the file still holds past the archive's read position, when known.
    ULONGLONG remainingBytes();

    CFile* m_file;
    UINT m_mode;
    std::vector<BYTE> m_buf;
    size_t m_cur = 0;  // next byte to read, or bytes held for writing
    size_t m_max = 0;  // bytes read ahead into the buffer
};
