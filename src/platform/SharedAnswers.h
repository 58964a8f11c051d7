#pragma once

// Answers kept by key for threads that share them. Each key's answer is made once and never
// changes, so a reference to it stays good while others are added. It is made outside any lock,
// so that threads making other answers do not wait; when two threads make the same one, the first
// stays. The keys are spread over shards with a lock each, so that threads asking at once seldom
// wait for each other.

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qlx {

template <typename Value>
class CSharedAnswers {
public:
    // The answer for key; make() gives it the first time.
    template <typename Make>
    const Value& Get(const std::string& key, Make&& make)
    {
        SShard& shard = ShardOf(key);
        {
            std::lock_guard lock(shard.mutex);
            if (auto known = shard.values.find(key); known != shard.values.end())
                return known->second;
        }
        Value value = make();
        std::lock_guard lock(shard.mutex);
        // The elements of an unordered map stay where they are when it grows.
        return shard.values.try_emplace(key, std::move(value)).first->second;
    }

    // The answer for key when it has been made, else null.
    const Value* Find(const std::string& key)
    {
        SShard& shard = ShardOf(key);
        std::lock_guard lock(shard.mutex);
        auto known = shard.values.find(key);
        return known == shard.values.end() ? nullptr : &known->second;
    }

private:
    static constexpr size_t kShards = 64;
    struct SShard {
        std::mutex mutex;
        std::unordered_map<std::string, Value> values;
    };
    SShard& ShardOf(const std::string& key) { return m_shards[std::hash<std::string>{}(key) % kShards]; }

    std::array<SShard, kShards> m_shards;
};

}  // namespace qlx
