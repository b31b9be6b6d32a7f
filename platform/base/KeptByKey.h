#pragma once

// What costly drawing work gave, kept by the bytes of what it depends on
// (points, pattern, pen), for all threads: an object moved, restyled or
// drawn at another zoom asks with another key, and the answers no one asks
// for again age out. Kept in shards of their own lock, each emptied when it
// grows past its share of the bytes allowed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// The paint under way, counted across views: the bands of one paint that
// each draw an object have seen it once between them.
inline std::atomic<uint64_t>& KeptPaintNumber()
{
    static std::atomic<uint64_t> paint{1};
    return paint;
}

inline void KeptByKeyNewPaint()
{
    KeptPaintNumber().fetch_add(1, std::memory_order_relaxed);
}

template <class Value>
class KeptByKey {
public:
    static constexpr int kShards = 8;

    explicit KeptByKey(size_t bytes) : m_shardBytes(bytes / kShards) {}

    std::shared_ptr<const Value> Find(const std::string& key, size_t hash)
    {
        Shard& shard = m_shards[hash % kShards];
        std::lock_guard<std::mutex> hold(shard.lock);
        auto it = shard.kept.find(key);
        return it == shard.kept.end() ? nullptr : it->second;
    }

    // bytes: what value holds besides its key.
    void Keep(std::string key, size_t hash, std::shared_ptr<const Value> value, size_t bytes)
    {
        bytes += key.size() + 128;
        if (bytes > m_shardBytes / 4)
            return;
        Shard& shard = m_shards[hash % kShards];
        std::lock_guard<std::mutex> hold(shard.lock);
        if (shard.bytes + bytes > m_shardBytes) {
            shard.kept.clear();
            shard.bytes = 0;
        }
        if (shard.kept.emplace(std::move(key), std::move(value)).second)
            shard.bytes += bytes;
    }

    // Whether a key of this hash was asked about in an earlier paint,
    // remembering it if not: what is drawn in one paint only (the first at
    // a zoom) need not pay for keeping. Only hashes: a clash only keeps
    // what was seen once.
    bool SeenBefore(size_t hash)
    {
        const uint64_t now = KeptPaintNumber().load(std::memory_order_relaxed);
        Shard& shard = m_shards[hash % kShards];
        std::lock_guard<std::mutex> hold(shard.lock);
        if (shard.seen.size() >= kMaxSeen)
            shard.seen.clear();
        const auto [it, added] = shard.seen.try_emplace(hash, now);
        return !added && it->second != now;
    }

private:
    static constexpr size_t kMaxSeen = size_t(1) << 14;
    struct Shard {
        std::mutex lock;
        std::unordered_map<std::string, std::shared_ptr<const Value>> kept;
        std::unordered_map<size_t, uint64_t> seen; // the paint each was first seen in
        size_t bytes = 0;
    };
    const size_t m_shardBytes;
    Shard m_shards[kShards];
};
