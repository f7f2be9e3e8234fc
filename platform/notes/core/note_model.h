// Internal: the stored form of a note, shared by the database (which owns notes) and the
// formula evaluator (which reads them).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notes_types.h"

namespace notescore::detail {

struct StoredItem {
    std::string name;
    std::vector<uint8_t> bytes;  // type word followed by the value (see value.h)
};

struct StoredNote {
    NoteId id = 0;
    TimeDate created{};
    TimeDate modified{};
    std::vector<StoredItem> items;

    // Case-insensitive lookup; an empty name never matches.
    const StoredItem* FindItem(std::string_view name) const;
};

// The note behind an open note handle (2011), or nullptr. Implemented by the database.
const StoredNote* OpenNoteByHandle(uint32_t noteHandle);

}  // namespace notescore::detail
