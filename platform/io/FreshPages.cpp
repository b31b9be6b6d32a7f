#include "platform/io/FreshPages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Below this a buffer is not worth a system call.
constexpr size_t kWorthIt = size_t(256) << 10;
// Blocks the heap room is taken in: small enough that malloc cuts them from
// the heap rather than mapping each on its own.
constexpr size_t kRoomBlock = size_t(64) << 10;

} // namespace

void PrepareFreshPages(void* at, size_t size)
{
    if (!at || size < kWorthIt)
        return;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    // Whole pages only: the ends may share a page with other data.
    const uintptr_t from = (uintptr_t(at) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(at) + size) & ~(page - 1);
    if (to <= from)
        return;
    void* start = reinterpret_cast<void*>(from);
#ifdef MADV_HUGEPAGE
    ::madvise(start, to - from, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, to - from, MADV_POPULATE_WRITE);
#endif
}

HeapRoom::HeapRoom(size_t bytes)
{
    if (bytes < kWorthIt)
        return;
    char* const from = static_cast<char*>(::sbrk(0));
    std::vector<void*> blocks;
    blocks.reserve(bytes / kRoomBlock + 1);
    for (size_t taken = 0; taken < bytes; taken += kRoomBlock)
        if (void* block = std::malloc(kRoomBlock))
            blocks.push_back(block);
    char* const to = static_cast<char*>(::sbrk(0));
    // The heap grew only if this thread allocates from it; another arena, or
    // a checking allocator, leaves it be.
    if (from != reinterpret_cast<char*>(-1) && to > from)
        PrepareFreshPages(from, size_t(to - from));
    // Every block but the last goes back, making one free stretch the small
    // blocks are cut from; the last keeps it from the top of the heap, which
    // would otherwise go back to the system at once.
    if (!blocks.empty()) {
        m_fence = blocks.back();
        blocks.pop_back();
    }
    for (void* block : blocks)
        std::free(block);
}

HeapRoom::~HeapRoom()
{
    std::free(m_fence);
}
