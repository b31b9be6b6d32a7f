#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// A program-wide count of the changes that can move what a hit test finds:
// a point list whose stamp had been handed out, a pen's width, an object's
// flags. A page's hit index stays good while the count stands still. The
// last changes are remembered with the object (or the pen) each touched,
// where one can be named, so that an index mends those children alone
// instead of asking every child what moved.
namespace kvoHitEpoch {

// Enough for the changes of one edit between two hit tests.
constexpr uint64_t kLogSize = 64;

template <uint64_t Size>
struct Log {
    std::mutex lock;
    std::atomic<uint64_t> count{0};
    // Entry n names who[n % Size]; null where no object was named.
    std::array<const void*, Size> who{};
};

inline Log<kLogSize> g_changes;
// The objects deleted, each with its pen: an index that keeps children by
// address must not take a new object at a deleted one's address for the
// one it knew, and has nothing to mend for a name of the dead. Deleting a
// selection of a few dozen fits.
inline Log<4 * kLogSize> g_gone;

template <uint64_t Size>
void Note(Log<Size>& log, const void* who)
{
    std::lock_guard<std::mutex> hold(log.lock);
    const uint64_t n = log.count.load(std::memory_order_relaxed) + 1;
    log.who[n % Size] = who;
    log.count.store(n, std::memory_order_release);
}

// The names of the entries after `since` up to `upTo`; false when one of
// them named none or has left the log.
template <uint64_t Size>
bool Since(Log<Size>& log, uint64_t since, uint64_t upTo, std::vector<const void*>* out)
{
    out->clear();
    std::lock_guard<std::mutex> hold(log.lock);
    const uint64_t now = log.count.load(std::memory_order_relaxed);
    if (upTo < since || upTo > now || now - since > Size)
        return false;
    for (uint64_t n = since + 1; n <= upTo; ++n) {
        const void* who = log.who[n % Size];
        if (!who)
            return false;
        out->push_back(who);
    }
    return true;
}

inline uint64_t Current()
{
    return g_changes.count.load(std::memory_order_acquire);
}

// who: the object or pen whose hit reach may have moved, only ever
// compared, never read; null when the change cannot name one.
inline void Bump(const void* who = nullptr)
{
    Note(g_changes, who);
}

// The objects or pens the changes after `since` up to `upTo` touched.
inline bool Touched(uint64_t since, uint64_t upTo, std::vector<const void*>* out)
{
    return Since(g_changes, since, upTo, out);
}

inline uint64_t GoneCount()
{
    return g_gone.count.load(std::memory_order_acquire);
}

// An object deleted, and its pen.
inline void Gone(const void* object, const void* pen)
{
    Note(g_gone, object);
    Note(g_gone, pen);
}

// The objects and pens deleted after `since` up to `upTo`.
inline bool GoneSince(uint64_t since, uint64_t upTo, std::vector<const void*>* out)
{
    return Since(g_gone, since, upTo, out);
}

} // namespace kvoHitEpoch
