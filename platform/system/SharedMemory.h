#pragma once

// A named block of shared memory with the lifetime of a system's named
// mapping: it lives while some process holds it open and is gone once the
// last holder closes it, even when a holder died without closing it. Names
// are scoped to the user (and to the data root, when one is set), so two
// users, or two separate data roots, never meet each other's blocks.

#include "platform/base/Types.h"

#include <string>

class NamedSharedMemory {
public:
    NamedSharedMemory() = default;
    ~NamedSharedMemory();
    NamedSharedMemory(const NamedSharedMemory&) = delete;
    NamedSharedMemory& operator=(const NamedSharedMemory&) = delete;

    // Opens the block, creating it zero-filled when no process holds it.
    // `alreadyExisted` tells whether another holder had it. FALSE when the
    // block cannot be made or is not ours (another owner, open to others,
    // too small).
    BOOL Create(const char* name, size_t size, BOOL* alreadyExisted);
    // Opens the block only when some process holds it.
    BOOL OpenExisting(const char* name, size_t size);
    // Unmaps and lets go; the last holder removes the block.
    void Close();

    BOOL IsOpen() const { return m_data != nullptr; }
    void* Data() const { return m_data; }
    size_t Size() const { return m_size; }

    // The first 32-bit word, read and written whole so that another process
    // never sees half of it.
    DWORD ReadFirstWord() const;
    void WriteFirstWord(DWORD value);

    // The system's name of the block: a leading '/', the name, the user id
    // and, under a data root, a digest of that root.
    static std::string SystemName(const char* name);

private:
    BOOL Open(const char* name, size_t size, bool mayCreate, BOOL* alreadyExisted);

    int m_fd = -1;
    void* m_data = nullptr;
    size_t m_size = 0;
    std::string m_name;
};
