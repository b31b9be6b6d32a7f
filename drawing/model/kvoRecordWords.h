#pragma once

// Little-endian 32-bit words of the document file's sections, and the
// bounds every reader checks against before it trusts a stored length.

#include "platform/io/CArchive.h"
#include "platform/io/CFile.h"

#include <cstdint>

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
