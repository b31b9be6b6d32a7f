/*
 * Wraps a POSIX file descriptor in the class library's file interface. Open converts the path with
 * OsPath and stores the descriptor in m_fd, where -1 means closed; the other operations work on
 * that descriptor and its single system-held position. System failures pass through
 * OsErrorToException, which turns errno into a cause, and the exception carries m_path so that its
 * message can name the file.
 */
#include "platform/io/CFile.h"

#include "platform/text/Cp932.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string OsPath(const CString& path)
{
    std::string bytes = path.str();
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Steps over both bytes of a double-byte character, whose second byte may equal a
        // backslash: in 83 5C 5C only the last byte becomes '/'. A lead byte at the very end has
        // no partner and is left as it is.
        if (IsDBCSLeadByte(BYTE(bytes[i])) && i + 1 < bytes.size())
            ++i;
        else if (bytes[i] == '\\')
            bytes[i] = '/';
    }
    return Cp932ToUtf8(bytes);
}

CString FromOsPath(const std::string& osPath)
{
    return CString(Utf8ToCp932(osPath));
}

// Several errno values share one cause, so callers needing the exact reason must look at
// m_lOsError. Unlisted values become genericException.
int CFileException::OsErrorToException(int err)
{
    switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case EINVAL:
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    default: return genericException;
    }
}

CString CFileException::GetErrorMessage() const
{
    CString what;
    switch (m_cause) {
    case fileNotFound: what = "ファイルが見つかりません。"_sj; break;
    case badPath: what = "パスが正しくありません。"_sj; break;
    case accessDenied: what = "ファイルにアクセスできません。"_sj; break;
    case diskFull: what = "ディスクがいっぱいです。"_sj; break;
    case endOfFile: what = "ファイルの終わりを超えて読み込もうとしました。"_sj; break;
    case invalidFile: what = "ファイルが壊れています。"_sj; break;
    // Causes without their own text, such as badSeek or sharingViolation, get this general
    // message.
    default: what = "ファイルの処理中にエラーが発生しました。"_sj; break;
    }
    if (m_strFileName.IsEmpty())
        return what;
    return m_strFileName + "\n" + what;
}

CFile::CFile(const char* path, UINT flags)
{
    // Open reports failure through its result; the constructor has no result, so it throws the
    // filled-in error instead.
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

CFile::~CFile()
{
    // The result of close is ignored here; call Close first to learn of a failure.
    if (m_fd >= 0)
        ::close(m_fd);
}

BOOL CFile::Open(const char* path, UINT flags, CFileException* error)
{
    // Reopening drops the previous descriptor first, which would otherwise leak.
    if (m_fd >= 0)
        Abort();
    // Set before the attempt, so the error names the requested path; it stays set even when
    // opening fails.
    m_path = path ? path : "";
    int oflags = O_CLOEXEC;
    // The low two bits choose the access mode. Beyond these, only modeCreate and modeNoTruncate
    // affect the open call.
    switch (flags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        // modeCreate alone empties an existing file; with modeNoTruncate the contents are kept and
        // a missing file is still created.
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    int fd = ::open(OsPath(m_path).c_str(), oflags, 0666);
    if (fd < 0) {
        if (error)
            *error = CFileException(CFileException::OsErrorToException(errno), errno, m_path);
        return FALSE;
    }
    // The system allows a directory to be opened for reading, so it is detected afterwards and
    // reported as accessDenied.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = CFileException(CFileException::accessDenied, EISDIR, m_path);
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

void CFile::ThrowOsError(int err) const
{
    throw CFileException(CFileException::OsErrorToException(err), err, m_path);
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_path);
    char* p = static_cast<char*>(buffer);
    UINT done = 0;
    // A single read may deliver less than asked, so the loop continues until count is reached or
    // the file ends. A result below count therefore means end of file.
    while (done < count) {
        ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            // A signal interrupted the call before any data moved, so the same request is
            // repeated.
            if (errno == EINTR)
                continue;
            ThrowOsError(errno);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_path);
    const char* p = static_cast<const char*>(buffer);
    UINT done = 0;
    // Partial writes resume at p + done. If a later pass throws, the earlier bytes are already in
    // the file.
    while (done < count) {
        ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowOsError(errno);
        }
        // No progress and no errno: treated as a full disk, since retrying could loop forever.
        if (n == 0)
            ThrowOsError(ENOSPC);
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    // Any value other than current or end counts from the beginning.
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(m_fd, off_t(offset), whence);
    if (r < 0)
        throw CFileException(CFileException::badSeek, errno, m_path);
    return ULONGLONG(r);
}

ULONGLONG CFile::GetPosition() const
{
    // A seek of zero from the current position reports the offset without moving it.
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        ThrowOsError(errno);
    return ULONGLONG(r);
}

ULONGLONG CFile::GetLength() const
{
    // Asks for the size through fstat, which leaves the file position alone.
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        ThrowOsError(errno);
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG length)
{
    // Growing the file fills the new part with zeros; the file position does not move in either
    // case.
    if (::ftruncate(m_fd, off_t(length)) != 0)
        ThrowOsError(errno);
}

void CFile::Flush()
{
    // Does nothing on a closed file. EINVAL is tolerated because it means the descriptor's kind
    // does not support syncing.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        ThrowOsError(errno);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    // m_fd is cleared before closing, so after a throw the destructor cannot close the same number
    // again, which might by then belong to another file.
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowOsError(errno);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const
{
    // Starting at -1 makes a path without separators return whole. For "data\a.txt" slash ends at
    // 4 and the name starts at 5.
    int slash = -1;
    for (int i = 0; i < m_path.GetLength(); ++i) {
        BYTE b = BYTE(m_path[i]);
        // Skips the trail byte too, since it may look like a backslash and split the name inside a
        // character.
        if (IsDBCSLeadByte(b)) {
            ++i;
            continue;
        }
        if (b == '\\' || b == '/')
            slash = i;
    }
    return m_path.Mid(slash + 1);
}
