// Internal: an item value's text, for the item conversion (2196 ItemValueToText).
#pragma once

#include <cstddef>
#include <cstdint>

namespace notescore::detail {

// Writes the text of a value of the type (its bytes after the type word) into buffer, at
// most max bytes, cut between two characters, then a NUL (buffer has max + 1 bytes), and
// gives its length. False, writing nothing, when the bytes do not hold a value of the type.
bool ItemValueText(uint16_t type, const uint8_t* value, std::size_t size, char separator, char* buffer, std::size_t max,
                   uint16_t& length);

}  // namespace notescore::detail
