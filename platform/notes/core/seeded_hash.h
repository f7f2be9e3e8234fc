// Internal: the hash of keys that a description chooses (note IDs, item names, list entries).
// A fixed hash lets a file pick keys that all land on one place, and a table of them then costs
// time quadratic in their number; this one is keyed by a secret drawn once per process, so a
// file cannot know where its keys land. The keyed function is SipHash-1-3, made for tables
// that hold keys from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace notescore::detail {

// The 64-bit hash of `size` bytes at `bytes` under the process's key.
uint64_t SeededHash(const void* bytes, std::size_t size);

// The hash of an integer (its eight bytes, least significant first).
uint64_t SeededHash(uint64_t value);

// Functors for the standard unordered containers.
struct SeededIntegerHash {
    std::size_t operator()(uint64_t value) const { return static_cast<std::size_t>(SeededHash(value)); }
};

struct SeededTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return static_cast<std::size_t>(SeededHash(text.data(), text.size()));
    }
};

}  // namespace notescore::detail
