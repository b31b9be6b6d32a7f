/*
 * Keeps a file's bytes in one heap block with a length, a capacity and a position, and copies
 * between that block and the caller. Write calls GrowFile when its end would pass the capacity,
 * and GrowFile gets the larger block through the Alloc and Realloc hooks. Attaching with a grow
 * size of 0 borrows the block: it is neither enlarged nor freed here.
 */
#include "platform/io/CMemFile.h"

#include <cstdlib>
#include <cstring>

CString CMemoryException::GetErrorMessage() const
{
    return "メモリが不足しています。"_sj;
}

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes)
{
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile()
{
    // During destruction this virtual call reaches CMemFile::Free, so a derived class with its own
    // Free has to release or detach its block in its own destructor.
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
}

BOOL CMemFile::Open(const char*, UINT, CFileException* error)
{
    if (error)
        *error = CFileException(CFileException::genericException);
    return FALSE;
}

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = buffer;
    m_nBufferSize = size;
    // A borrowed block counts as already filled; an owned one starts as an empty file whose old
    // contents the first writes replace.
    m_nFileSize = growBytes == 0 ? size : 0;
    m_nGrowBytes = growBytes;
    m_nPosition = 0;
    m_bAutoDelete = growBytes != 0;
}

BYTE* CMemFile::Detach()
{
    BYTE* block = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    return block;
}

BYTE* CMemFile::Alloc(size_t bytes) { return static_cast<BYTE*>(std::calloc(1, bytes ? bytes : 1)); }

BYTE* CMemFile::Realloc(BYTE* block, size_t bytes)
{
    auto* p = static_cast<BYTE*>(std::realloc(block, bytes ? bytes : 1));
    // m_nBufferSize still holds the old capacity here, so GrowFile must update it only after this
    // returns.
    if (p && bytes > m_nBufferSize)
        std::memset(p + m_nBufferSize, 0, bytes - m_nBufferSize);
    return p;
}

void CMemFile::Free(BYTE* block) { std::free(block); }

BYTE* CMemFile::Memcpy(BYTE* dst, const BYTE* src, size_t n)
{
    return static_cast<BYTE*>(std::memmove(dst, src, n));
}

void CMemFile::GrowFile(size_t newLength)
{
    if (newLength <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        throw CMemoryException();
    size_t size = m_nBufferSize;
    // With a grow size of 1024 and a capacity of 1024, a request for 2500 bytes goes to 2048, then
    // 3072.
    while (size < newLength)
        size += m_nGrowBytes;
    if (size > 0x7FFFFFFF)
        throw CFileException(CFileException::diskFull, -1, m_path);
    BYTE* p = m_lpBuffer ? Realloc(m_lpBuffer, size) : Alloc(size);
    if (!p)
        throw CMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = size;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // A Seek may leave the position past the end; without this test the unsigned subtraction below
    // would wrap.
    if (count == 0 || m_nPosition >= m_nFileSize)
        return 0;
    size_t n = std::min<size_t>(count, m_nFileSize - m_nPosition);
    Memcpy(static_cast<BYTE*>(buffer), m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    if (m_nPosition + count > m_nBufferSize)
        GrowFile(m_nPosition + count);
    Memcpy(m_lpBuffer + m_nPosition, static_cast<const BYTE*>(buffer), count);
    m_nPosition += count;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == current ? LONGLONG(m_nPosition) : from == end ? LONGLONG(m_nFileSize) : 0;
    LONGLONG pos = base + offset;
    if (pos < 0)
        throw CFileException(CFileException::badSeek, -1, m_path);
    m_nPosition = size_t(pos);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG length)
{
    if (length > m_nBufferSize)
        GrowFile(size_t(length));
    if (m_nPosition > length)
        m_nPosition = size_t(length);
    m_nFileSize = size_t(length);
}

void CMemFile::Close()
{
    m_nPosition = m_nFileSize = m_nBufferSize = 0;
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
}

void CMemFile::Abort() { Close(); }
