#pragma once

// What costly drawing work gave, kept by the bytes of what it depends on
// (points, pattern, pen), for all threads: an object moved, restyled or
// drawn at another zoom asks with another key, and the answers no one asks
// for again age out. Kept in shards of their own lock, each emptied when it
// grows past its share of the bytes allowed.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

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

private:
    struct Shard {
        std::mutex lock;
        std::unordered_map<std::string, std::shared_ptr<const Value>> kept;
        size_t bytes = 0;
    };
    const size_t m_shardBytes;
    Shard m_shards[kShards];
};
