// Internal: the hash of keys that a description chooses (note IDs, item names, list entries).
// A fixed hash lets a file pick keys that all land on one place, and a table of them then costs
// time quadratic in their number; this one is keyed by a secret drawn once per process, so a
// file cannot know where its keys land. Bytes go through SipHash-1-3, made for tables that
// hold keys from outside; an integer, looked up per byte of a text by @Contains and per note
// by the note index, goes through two folded multiplications under secret keys (the product's
// halves XORed), as fast tables keyed against such files do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace notescore::detail {

// The 64-bit hash of `size` bytes at `bytes` under the process's key.
uint64_t SeededHash(const void* bytes, std::size_t size) noexcept;

// The hash of an integer.
uint64_t SeededHash(uint64_t value) noexcept;

// Functors for the standard unordered containers.
struct SeededIntegerHash {
    std::size_t operator()(uint64_t value) const noexcept { return static_cast<std::size_t>(SeededHash(value)); }
};

struct SeededTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return static_cast<std::size_t>(SeededHash(text.data(), text.size()));
    }
};

// For a table on a hot path: a plain hash, cheap and kind to keys in runs (an integer's own
// value keeps neighbouring keys in neighbouring buckets), until the table finds one of its
// buckets crowded; it is then built again under the keyed hash, which no file can crowd.
template <typename Plain, typename Keyed>
struct GuardedHash {
    bool keyed = false;
    template <typename K>
    std::size_t operator()(const K& key) const noexcept {
        return keyed ? Keyed()(key) : Plain()(key);
    }
};

// The most keys a bucket holds under the plain hash. Keys the plain hash spreads well reach
// it almost never, and then cost only the keyed hash's few nanoseconds.
constexpr std::size_t kCrowdedBucket = 16;

// After `key` went into `table` (an unordered set or map of a GuardedHash): when its bucket
// holds more than kCrowdedBucket keys, the table is built again under the keyed hash.
// Iterators into the table are then no longer valid.
template <typename Table, typename K>
void RehashIfCrowded(Table& table, const K& key) {
    if (table.hash_function().keyed || table.bucket_size(table.bucket(key)) <= kCrowdedBucket) {
        return;
    }
    auto hash = table.hash_function();
    hash.keyed = true;
    Table keyed(table.bucket_count(), hash);
    keyed.insert(table.begin(), table.end());
    table.swap(keyed);
}

}  // namespace notescore::detail
