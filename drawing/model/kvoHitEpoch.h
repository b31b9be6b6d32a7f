#pragma once

#include <atomic>
#include <cstdint>

// A program-wide count of the changes that can move what a hit test finds:
// a point list whose stamp had been handed out, a pen's width, an object's
// flags. A page's hit index stays good while the count stands still; a
// change elsewhere costs it no more than one rebuild.
namespace kvoHitEpoch {

inline std::atomic<uint64_t> g_count{1};

inline uint64_t Current()
{
    return g_count.load(std::memory_order_acquire);
}

inline void Bump()
{
    g_count.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace kvoHitEpoch
