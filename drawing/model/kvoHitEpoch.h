#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// A program-wide count of the changes that can move what a hit test finds:
// a point list whose stamp had been handed out, a pen's width, an object's
// flags. A page's hit index stays good while the count stands still. The
// last changes are remembered with the object each touched, where one can
// be named, so that an index mends those children alone instead of asking
// every child what moved.
namespace kvoHitEpoch {

// Enough for the changes of one edit between two hit tests.
constexpr uint64_t kLogSize = 64;

struct Log {
    std::mutex lock;
    // Change n touched who[n % kLogSize]; null where no object was named.
    std::array<const void*, kLogSize> who{};
};

inline std::atomic<uint64_t> g_count{1};
inline Log g_log;

inline uint64_t Current()
{
    return g_count.load(std::memory_order_acquire);
}

// who: the object whose hit reach may have moved, only ever compared, never
// read; null when the change cannot name one.
inline void Bump(const void* who = nullptr)
{
    std::lock_guard<std::mutex> hold(g_log.lock);
    const uint64_t n = g_count.load(std::memory_order_relaxed) + 1;
    g_log.who[n % kLogSize] = who;
    g_count.store(n, std::memory_order_release);
}

// The objects the changes after `since` up to `upTo` touched; false when one
// of them named none or has left the log.
inline bool Touched(uint64_t since, uint64_t upTo, std::vector<const void*>* out)
{
    out->clear();
    std::lock_guard<std::mutex> hold(g_log.lock);
    const uint64_t now = g_count.load(std::memory_order_relaxed);
    if (upTo < since || upTo > now || now - since > kLogSize)
        return false;
    for (uint64_t n = since + 1; n <= upTo; ++n) {
        const void* who = g_log.who[n % kLogSize];
        if (!who)
            return false;
        out->push_back(who);
    }
    return true;
}

} // namespace kvoHitEpoch
