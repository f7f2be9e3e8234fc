// Host-side database API: what a host (or a test) uses to build the databases, views and
// selections that the library then reads through the ordinal operations.
//
// Model
// - A database (32-bit handle, nonzero; an audited host object) holds notes by NoteId. A
//   note ID never has bit 31 set: such IDs mark view entries that are not documents.
// - A note holds items by name. Names compare case-insensitively (ASCII); an empty name
//   never matches. An item keeps its type word and value bytes as value.h lays them out.
// - A view's collection (16-bit handle, nonzero) lists the view's entries in view order:
//   note IDs, bit-31 category entries, a document listed more than once.
// - A selection is an ID table (a set of IDs, scanned in ascending order).
//
// Item values handed out by ItemLookup (2062)
//   The value BlockId addresses the value inside the core while its note stays open
//   (pool = the open note's handle). The value block STARTS WITH THE TYPE WORD and the
//   value length counts it, as a formula result does; ItemValueToText (2196) takes that
//   BlockId and length. The type out-parameter repeats the type word.
//
// Collection reads (2848 CollectionReadEntries)
//   From the position (132 bytes, all zero = before the first entry) the read moves
//   skipCount entries forward and returns up to returnCount entries from there, at most
//   the read cap (SetCollectionReadCap), as a library-owned block of uint32 IDs in view
//   order. The position ends on the last entry returned and signal bit 0x20 says entries
//   remain. When the caller asks for the buffer length (a 16-bit byte count) a read
//   returns at most 16,383 entries, so that the length it reports is true.
//
// ResetCore drops every database, collection, ID table, module token and the bound
// message routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notes_types.h"
#include "notescore/value.h"

namespace notescore {

// ---- databases and notes ----

// A new empty database; returns its handle (nonzero).
uint32_t CreateDatabase(std::string_view title = "");

// Drops the database, its notes and its collections. False for an unknown handle.
bool DeleteDatabase(uint32_t database);

bool DatabaseExists(uint32_t database);
std::string DatabaseTitle(uint32_t database);

// Adds an empty note. A created time that is not a valid time (the default) is the
// clock's current time, and such a modified time is the created time. False when the database is unknown, the ID has bit 31 set, is 0,
// or is already taken.
bool AddNote(uint32_t database, NoteId id, TimeDate created = {}, TimeDate modified = {});

// Adds (or replaces) an item of a note. False when the note is unknown, the name is
// empty or the value cannot be laid out (more than 65,535 entries, for example).
bool AddItem(uint32_t database, NoteId id, std::string_view name, const Value& value);

// Adds (or replaces) an item from its stored bytes: the type word followed by the value.
// False when the note is unknown, the name is empty or bytes holds less than a type word.
bool AddRawItem(uint32_t database, NoteId id, std::string_view name, std::vector<uint8_t> bytes);

bool HasNote(uint32_t database, NoteId id);
std::size_t NoteCount(uint32_t database);

// The note's IDs in the order they were added.
std::vector<NoteId> NoteIds(uint32_t database);

// The item's decoded value; false when the note or item is missing or malformed.
bool GetItem(uint32_t database, NoteId id, std::string_view name, Value& out);

// ---- views ----

// A collection of the database listing entries in view order; returns its handle, or 0
// when the database is unknown or no 16-bit handle is free.
uint16_t CreateCollection(uint32_t database, std::vector<NoteId> entries);
bool DeleteCollection(uint16_t collection);
std::vector<NoteId> CollectionEntries(uint16_t collection);

// The most entries one collection read returns (at least 1). Default 16,384, as a 64 KiB
// buffer of IDs holds. Kept until ResetCore.
constexpr uint32_t kDefaultCollectionReadCap = 16384;
void SetCollectionReadCap(uint32_t entries);
uint32_t CollectionReadCap();

// ---- ID tables ----

// A host-owned ID table holding ids (duplicates collapse); returns its handle.
uint32_t HostCreateIdTable(const std::vector<NoteId>& ids = {});
// Destroys an ID table of either owner. False for an unknown handle.
bool HostDestroyIdTable(uint32_t table);
// The table's IDs in ascending order (empty for an unknown handle).
std::vector<NoteId> IdTableContents(uint32_t table);
bool IdTableExists(uint32_t table);

// ---- messages and modules ----

// The routine 393 OSGetMessageRoutine hands out for code 3 (null unbinds it).
void BindMessageRoutine(MessageRoutineFn routine);

// The 32-bit token a host passes to the library for a loaded module; 707 OSLoadString maps
// it back to the module's string table. The same module always gets the same token. On
// 32-bit Windows the token is the module handle itself. Null gives 0.
uint32_t ModuleToken(void* module);

// The module behind a token, or null when the token is unknown.
void* ModuleFromToken(uint32_t token);

}  // namespace notescore
