// Internal: how an item and its value are addressed by a BlockId while the note is open.
//   pool  = the open note's handle
//   block = the item's index in the note, plus kValueBlockFlag for the value block
// The value block starts with the item's type word.
#pragma once

#include <cstdint>

#include "note_model.h"

namespace notescore::detail {

constexpr uint32_t kValueBlockFlag = 0x80000000u;

inline BlockId ItemBlockId(uint32_t noteHandle, uint32_t index) {
    return BlockId{noteHandle, index};
}

inline BlockId ValueBlockId(uint32_t noteHandle, uint32_t index) {
    return BlockId{noteHandle, index | kValueBlockFlag};
}

// The stored bytes (type word and value) a value BlockId addresses, or nullptr when the
// note is closed or the BlockId is not a value block.
const StoredItem* ResolveValueBlock(const BlockId& value);

}  // namespace notescore::detail
