// Memory for large pixel buffers (a page bitmap at print resolution, a page
// record). Header-only, so that the TIFF module can use it without the
// platform library.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace pixelmemory {

constexpr size_t kHugePage = size_t(2) << 20;
// From this size on a block is worth pages of its own.
constexpr size_t kLarge = 2 * kHugePage;

// A block of at least `bytes`, freed with std::free; not cleared. Blocks of
// a few megabytes and more are asked to be backed by huge pages: each 4 KB
// page touched for the first time costs a fault, and an A4 page at 300 dpi
// touched page by page spends more time in faults than in being written.
inline void* Allocate(size_t bytes)
{
    if (bytes < kLarge)
        return std::malloc(bytes ? bytes : 1);
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block)
        madvise(block, rounded, MADV_HUGEPAGE); // advice only: 4 KB pages still work
    return block;
}

// A block of at least `bytes`, freed with std::free; not cleared; kept in
// 4 KB pages even where huge pages are the system's default. For a block
// of which each user touches a part (a window-sized picture a thread draws
// one band of): a huge page is cleared whole at its first touch, and a band
// of half a megabyte would cost each thread a few megabytes cleared.
inline void* AllocateInSmallPages(size_t bytes)
{
    constexpr size_t kPage = 4096;
    const size_t rounded = (std::max<size_t>(bytes, 1) + kPage - 1) / kPage * kPage;
    void* block = std::aligned_alloc(kPage, rounded);
    if (block && rounded >= kLarge)
        madvise(block, rounded, MADV_NOHUGEPAGE);
    return block;
}

} // namespace pixelmemory
