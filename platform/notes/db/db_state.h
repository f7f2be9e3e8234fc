// Internal: the database area's state (databases, collections, open notes), shared by the
// host-side API and the ordinal operations of this folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "note_index.h"
#include "note_model.h"
#include "notescore/database.h"
#include "registry.h"

namespace notescore::detail {

struct Database {
    std::string title;
    std::vector<StoredNote> notes;  // in the order they were added
    NoteIndex index;                // note ID -> position in notes
    // Where loaded notes keep their item lists. Declared after the notes, so that an
    // assignment drops the old notes before the arena they live in.
    std::unique_ptr<NoteArena> arena;

    Database() = default;
    Database(Database&&) = default;
    Database& operator=(Database&&) = default;
    // The notes go before the arena their lists are in.
    ~Database() { notes.clear(); }

    StoredNote* Find(NoteId id);
};

struct Collection {
    uint32_t database = 0;
    std::vector<NoteId> entries;
};

struct DbState {
    std::unordered_map<uint32_t, Database> databases;
    std::unordered_map<uint16_t, Collection> collections;
    uint16_t nextCollection = 1;
    // Changes whenever a database is deleted, so that an open note's remembered place in
    // its database is known to be still good while it stays the same.
    uint64_t generation = 1;
    uint32_t readCap = kDefaultCollectionReadCap;
};

// The one state of this area; ResetCore empties it.
inline DbState& Db() {
    static DbState state;
    return state;
}

// A live database's state: its registry record points to it.
Database* FindDatabase(uint32_t handle);

// The stored note behind an open note handle (non-const), or nullptr. An open note's
// registry record names its database and the note's position in it, so this is two
// lookups by handle.
StoredNote* OpenNoteMutable(uint32_t noteHandle);
// The same from the note's record (a live open note's).
StoredNote* NoteOfRecord(ObjectRecord& open);

// Case-insensitive (ASCII) equality of item names; empty names never match.
bool SameItemName(std::string_view a, std::string_view b);

// Every document has its created and modified times: one left out (not a valid time) is
// taken from the clock (or `now`, one reading for many notes), and a modified time left
// out is the created time.
void FillMissingTimes(StoredNote& note);
void FillMissingTimes(StoredNote& note, const TimeDate& now);

// The start of an operation that writes a text and a NUL (707 OSLoadString, 2196
// ItemValueToText): counts the call and leaves an empty text, so that every early return
// hands back "". False when the call ends here: an injected failure, or no buffer to write
// to.
bool BeginTextOut(uint16_t ordinal, uint32_t handle, char* buffer);

}  // namespace notescore::detail
