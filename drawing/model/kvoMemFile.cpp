/*
 * A growable memory file whose block either belongs to the file or has been handed out by
 * GetHandle, with m_bAutoDelete telling which.
 */
#include "drawing/model/kvoMemFile.h"

#include <algorithm>
#include <cstring>

kvoMemFile::kvoMemFile(UINT growBytes) : CMemFile(growBytes ? growBytes : 1024) {}

kvoMemFile::kvoMemFile(const BYTE* block, UINT size, UINT growBytes) : CMemFile(growBytes ? growBytes : 1024)
{
    // The clipboard's block stays the clipboard's: the file reads a copy.
    if (size) {
        GrowFile(size);
        std::memcpy(m_lpBuffer, block, size);
    }
    m_nFileSize = size;
}

kvoMemFile::~kvoMemFile() = default;

void kvoMemFile::Close()
{
    // The base must still see the flag as GetHandle left it; set to TRUE first, a block already
    // handed over would be freed.
    CMemFile::Close();
    m_bAutoDelete = TRUE;
}

void kvoMemFile::SetFileSize(UINT size)
{
    if (size > m_nBufferSize)
        GrowFile(size);
    m_nPosition = std::min<size_t>(m_nPosition, size);
    m_nFileSize = size;
}

LONG kvoMemFile::Seek32(LONG offset, UINT origin)
{
    long long base;
    switch (origin) {
    case begin: base = 0; break;
    case current: base = (long long)m_nPosition; break;
    case end: base = (long long)m_nFileSize; break;
    default: return -1;
    }
    const long long pos = base + offset;
    // With a size of 10, -3 from the end gives 7; a position past the end is accepted.
    if (pos < 0 || pos > 0x7FFFFFFF)
        throw CFileException(CFileException::badSeek, -1, m_path);
    m_nPosition = size_t(pos);
    return LONG(pos);
}

BYTE* kvoMemFile::GetHandle()
{
    m_bAutoDelete = FALSE;
    return m_lpBuffer;
}
