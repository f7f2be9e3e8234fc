// Internal: memory blocks for the rest of the core (result blocks, decompiled texts,
// collection buffers are allocated here on the library's behalf). A block's bytes live in
// its registry record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "notescore/audit.h"

namespace notescore::detail {

// A new block holding a copy of size bytes of data (zero-filled when data is null). The
// label is a fixed text, kept by pointer, or a text of its own.
uint32_t AllocBlock(Owner owner, const void* data, std::size_t size, const char* label);
uint32_t AllocBlock(Owner owner, const void* data, std::size_t size, std::string label);

// A new, empty block whose bytes the caller then fills through BlockBytes, so that a
// result is laid out in its block without a copy.
uint32_t AllocEmptyBlock(Owner owner, const char* label);

// Remembers a lock of the block (OSLockHandle), so that the blocks locked last are looked
// at first.
void NoteLocked(uint32_t handle);

// The bytes of a live block, or nullptr. For the core's own reads; no lock is taken.
std::vector<uint8_t>* BlockBytes(uint32_t handle);

// How many bytes of a live block lie from address to the block's end; false when no live
// block holds address. Lets an operation that gets only a pointer stay inside the block.
// The blocks locked last are looked at first, so a caller handing back what it just
// locked costs no search of every block.
bool BytesAfter(const void* address, std::size_t& available);

// A block as a reader keeps it from call to call: its handle, and its record's bytes as
// found while the registry had forgotten `forgotten` objects. Until another is forgotten
// the record is still the block's, so coming back to it costs no search.
struct BlockRef {
    uint32_t handle = 0;                          // 0: no block
    const std::vector<uint8_t>* bytes = nullptr;  // nullptr: the block is gone
    uint64_t forgotten = 0;
};

// Whether the block, if still alive, holds address, with the bytes from there to its end.
// Looks the handle up again only when an object was forgotten since block was found.
bool BlockHolds(BlockRef& block, const void* address, std::size_t& available);

// The block that holds address, with the bytes from there to its end; a handle of 0 when
// none does. The blocks locked last are looked at first; the rest only when none of them
// holds it, so any order of locks gives the same answer.
BlockRef BlockHolding(const void* address, std::size_t& available);

}  // namespace notescore::detail
