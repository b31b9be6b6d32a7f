#pragma once

// The memory file the clipboard's object records are written to and read
// from. Its block is handed to the clipboard as it is, so the file never
// frees a block it has handed over; one it still holds at the end is freed
// with it, so that a copy that failed half-way leaks nothing.

#include "platform/io/CMemFile.h"

class kvoMemFile : public CMemFile {
public:
    // An empty file growing in steps of growBytes (never 0).
    explicit kvoMemFile(UINT growBytes);
    // A file over a block the caller keeps: position 0, size the block's.
    kvoMemFile(const BYTE* block, UINT size, UINT growBytes);
    ~kvoMemFile() override;

    // Forgets block, size and position; a block of its own is freed.
    void Close() override;

    // Grows the block when needed; a position past the new size moves back.
    virtual void SetFileSize(UINT size);
    // 0 from the start, 1 from the position, 2 from the end; a position below
    // 0 throws a bad-seek file exception; any other origin changes nothing
    // and gives -1.
    virtual LONG Seek32(LONG offset, UINT origin);

    // The block for the clipboard: the file no longer frees it, and the
    // caller takes it with the file's size.
    BYTE* GetHandle();
    UINT GetFileSize() const { return UINT(m_nFileSize); }
};
