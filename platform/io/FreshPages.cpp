#include "platform/io/FreshPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Below this a buffer is not worth a system call.
constexpr size_t kWorthIt = size_t(256) << 10;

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
