#pragma once

// Little-endian 32-bit words of the document file's sections, and the
// bounds every reader checks against before it trusts a stored length.

#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"
#include "platform/io/CMemFile.h"

#include <cstdint>
#include <memory>
#include <vector>

inline void WriteInt32(CFile* file, int32_t v)
{
    BYTE b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = BYTE(uint32_t(v) >> (8 * i));
    file->Write(b, 4);
}

// Throws at the end of the file.
inline int32_t ReadInt32(CFile* file)
{
    BYTE b[4];
    if (file->Read(b, 4) != 4)
        throw CArchiveException(CArchiveException::endOfFile, file->GetFilePath());
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

inline ULONGLONG BytesLeft(CFile* file)
{
    const ULONGLONG length = file->GetLength(), pos = file->GetPosition();
    return length > pos ? length - pos : 0;
}

[[noreturn]] inline void ThrowDamaged(CFile* file)
{
    throw CArchiveException(CArchiveException::badSchema, file ? file->GetFilePath() : CString());
}

// A stored picture of size bytes in the packed-DIB layout the program
// writes. The bytes are taken whole, so that a picture in another layout (a
// BMP file with its file header, damaged bytes) costs only itself: NULL, and
// the stream stands after it. A size beyond the stream is damage.
template <class Picture>
std::unique_ptr<Picture> ReadPackedPicture(CFile* file, int32_t size)
{
    if (size < 0 || ULONGLONG(size) > BytesLeft(file))
        ThrowDamaged(file);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    if (size && file->Read(bytes.data(), UINT(size)) != UINT(size))
        ThrowDamaged(file);
    auto picture = std::make_unique<Picture>();
    CMemFile memory(bytes.data(), UINT(bytes.size()));
    if (!picture->Read(&memory, size))
        return nullptr;
    return picture;
}
