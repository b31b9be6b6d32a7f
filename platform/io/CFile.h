#pragma once

// CFile and its exceptions. Files are named by CString paths in code page 932;
// they reach the system through OsPath (UTF-8, '\' as a folder separator).
// Failures throw a CFileException by value; callers catch it by reference.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <string>

using LONGLONG = int64_t;
using ULONGLONG = uint64_t;

// The system's form of a program path: UTF-8, with the single-byte backslash
// (never the trail byte of a double-byte character) turned into '/'.
std::string OsPath(const CString& path);
CString FromOsPath(const std::string& osPath);

class CException {
public:
    virtual ~CException() = default;
    virtual CString GetErrorMessage() const = 0;
};

class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(int cause = none, LONG osError = -1, const CString& fileName = CString())
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    // Maps an errno value to the cause the program reports.
    static int OsErrorToException(int err);
    CString GetErrorMessage() const override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const char* path, UINT flags); // throws CFileException
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // FALSE on failure, with the cause in *error when given.
    virtual BOOL Open(const char* path, UINT flags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    const CString& GetFilePath() const { return m_path; }
    CString GetFileName() const;
    bool IsOpen() const { return m_fd >= 0; }

protected:
    [[noreturn]] void ThrowOsError(int err) const;
    CString m_path;

private:
    int m_fd = -1;
};
