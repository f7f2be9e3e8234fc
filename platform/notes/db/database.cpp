// The database model and its host-side API: databases, notes, items and collections.
#include "notescore/database.h"

#include <cstring>
#include <new>

#include "call_gate.h"
#include "db_state.h"
#include "notescore/timedate.h"
#include "registry.h"
#include "utf8_text.h"

namespace notescore {
namespace detail {

namespace {

// Keeps databases, notes, items and collections in the one state behind Db() and gives callers
// handles instead of pointers. A database handle is resolved through the registry; a note is then
// found by ID through the index, or by the position remembered in an open note's record. Items
// hold encoded bytes, so AddItem encodes and GetItem decodes. Deleting a database raises the
// generation, which sends open notes back to the registry. The comma expression here gives the
// constant a value, so that the reset hook is registered during static initialisation.
const bool g_resetHooked = (OnReset([] { Db() = DbState{}; }), true);

}  // namespace

// The pointer leads into a vector, so adding a note to this database may leave it dangling.
StoredNote* Database::Find(NoteId id) {
    auto it = index.find(id);
    return it == index.end() ? nullptr : &notes[it->second];
}

Database* FindDatabase(uint32_t handle) {
    // The registry decides liveness: a handle freed there is gone here too.
    ObjectRecord* record = FindObject(handle, ObjectKind::Database);
    return record == nullptr ? nullptr : static_cast<Database*>(record->object);
}

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

StoredNote* FindNote(uint32_t database, NoteId id) {
    Database* db = FindDatabase(database);
    return db == nullptr ? nullptr : db->Find(id);
}

}  // namespace

bool SameItemName(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    // Folding bit 5 joins the two cases of an ASCII letter: names whose first bytes differ
    // even so, both ASCII, cannot match, which settles most pairs of names at once.
    auto a0 = static_cast<unsigned char>(a[0]);
    auto b0 = static_cast<unsigned char>(b[0]);
    if (a0 < 0x80 && b0 < 0x80 && (a0 | 0x20) != (b0 | 0x20)) {
        return false;
    }
    if (a.size() != b.size()) {
        // Only letters outside ASCII have cases whose bytes differ in number (the Kelvin
        // sign and "k"), and the longer name holds such a letter: were it all ASCII, the
        // shorter one would need fewer bytes for as many characters.
        return !utf8::IsAscii(a.size() > b.size() ? a : b) && utf8::SameNameIgnoringCase(a, b);
    }
    // The same spelling, as a view's columns mostly give it, is seen four bytes at a time;
    // the rest, from the first four that differ, ignoring case.
    std::size_t i = 0;
    for (; i + 4 <= a.size(); i += 4) {
        uint32_t x;
        uint32_t y;
        std::memcpy(&x, a.data() + i, 4);
        std::memcpy(&y, b.data() + i, 4);
        if (x != y) {
            break;
        }
    }
    for (std::size_t j = i; j < a.size(); ++j) {
        auto x = static_cast<unsigned char>(a[j]);
        auto y = static_cast<unsigned char>(b[j]);
        if (x >= 0x80 || y >= 0x80) {
            return utf8::SameNameIgnoringCase(a, b);
        }
        if (LowerAscii(a[j]) != LowerAscii(b[j])) {
            return false;
        }
    }
    return true;
}

void FillMissingTimes(StoredNote& note) {
    FillMissingTimes(note, CurrentTime());
}

void FillMissingTimes(StoredNote& note, const TimeDate& now) {
    // The created time is settled first, since the modified time may copy it: with both missing,
    // both become now.
    if (!IsValidTimeDate(note.created)) {
        note.created = now;
    }
    if (!IsValidTimeDate(note.modified)) {
        note.modified = note.created;
    }
}

bool BeginTextOut(uint16_t ordinal, uint32_t handle, char* buffer) {
    // The call is entered before the buffer is looked at, so one with a null buffer goes through
    // EnterCall too.
    bool injected = EnterCall(ordinal, handle).has_value();
    if (buffer != nullptr) {
        buffer[0] = '\0';
    }
    return !injected && buffer != nullptr;
}

const StoredItem* StoredNote::FindItem(std::string_view name) const {
    for (const StoredItem& item : items) {
        if (SameItemName(item.name, name)) {
            return &item;
        }
    }
    return nullptr;
}

StoredNote* NoteOfRecord(ObjectRecord& open) {
    DbState& state = Db();
    // This test must come before open.object is followed: after a deletion that pointer may lead
    // to a destroyed database.
    if (open.noteGeneration == state.generation) {
        // No database was deleted since: the one remembered is alive. Notes are only ever
        // added, so the position holds; their storage may have moved.
        auto* db = static_cast<Database*>(open.object);
        if (db->notes.data() == open.objectBase) {
            return &db->notes[open.noteIndex];
        }
    }
    Database* db = FindDatabase(open.noteDatabase);
    // A null return leaves the remembered fields as they were; they are refreshed only once the
    // position is known to exist.
    if (db == nullptr || open.noteIndex >= db->notes.size()) {
        return nullptr;
    }
    open.noteGeneration = state.generation;
    open.object = db;
    open.objectBase = db->notes.data();
    return &db->notes[open.noteIndex];
}

StoredNote* OpenNoteMutable(uint32_t noteHandle) {
    ObjectRecord* open = FindObject(noteHandle, ObjectKind::Note);
    return open == nullptr ? nullptr : NoteOfRecord(*open);
}

const StoredNote* OpenNoteByHandle(uint32_t noteHandle) {
    return OpenNoteMutable(noteHandle);
}

}  // namespace detail

using detail::Db;
using detail::FindDatabase;

uint32_t CreateDatabase(std::string_view title) {
    std::string label = "database";
    if (!title.empty()) {
        label += " \"" + std::string(title) + "\"";
    }
    // The handle comes first because it is the key in the map. If memory runs out after that, the
    // catch block takes back both the map entry and the registration.
    uint32_t handle = detail::RegisterObject(ObjectKind::Database, Owner::Host, std::move(label));
    try {
        detail::Database& db = Db().databases[handle];
        db = detail::Database{};
        db.title = std::string(title);
        // The map's nodes never move, so the record may point at the state.
        detail::FindObject(handle, ObjectKind::Database)->object = &db;
    } catch (const std::bad_alloc&) {
        // Erasing a key that was never inserted does nothing, so this holds wherever in the block
        // the allocation failed.
        Db().databases.erase(handle);
        detail::UnregisterObject(handle);
        throw;
    }
    return handle;
}

bool DeleteDatabase(uint32_t database) {
    if (FindDatabase(database) == nullptr) {
        return false;
    }
    // Collections know their database only by its number, so they have to be removed here. The
    // iterator comes from erase or std::next, as an erased one cannot be advanced.
    auto& collections = Db().collections;
    for (auto it = collections.begin(); it != collections.end();) {
        it = it->second.database == database ? collections.erase(it) : std::next(it);
    }
    Db().databases.erase(database);
    // Open notes of other databases lose their shortcut too, but NoteOfRecord restores it at their
    // next use.
    ++Db().generation;
    detail::UnregisterObject(database);
    return true;
}

bool DatabaseExists(uint32_t database) {
    return FindDatabase(database) != nullptr;
}

std::string DatabaseTitle(uint32_t database) {
    detail::Database* db = FindDatabase(database);
    return db == nullptr ? std::string() : db->title;
}

bool AddNote(uint32_t database, NoteId id, TimeDate created, TimeDate modified) {
    detail::Database* db = FindDatabase(database);
    if (db == nullptr || id == 0 || (id & NOTEID_NOT_A_DOCUMENT) != 0 || db->index.count(id) != 0) {
        return false;
    }
    // The size is taken before the note is appended, so it is the new note's position: with 3
    // notes stored, the index gets 3.
    db->index.emplace(id, db->notes.size());
    detail::StoredNote& note = db->notes.emplace_back();
    note.id = id;
    note.created = created;
    note.modified = modified;
    detail::FillMissingTimes(note);
    return true;
}

// Only the presence of a type word is checked. A malformed payload is stored as it is and makes
// GetItem return false later.
bool AddRawItem(uint32_t database, NoteId id, std::string_view name, std::vector<uint8_t> bytes) {
    detail::StoredNote* note = detail::FindNote(database, id);
    if (note == nullptr || name.empty() || bytes.size() < 2) {
        return false;
    }
    // A name that differs only in case replaces the bytes in place; the item keeps its first
    // spelling and its position.
    for (detail::StoredItem& item : note->items) {
        if (detail::SameItemName(item.name, name)) {
            item.bytes = bytes;
            return true;
        }
    }
    note->items.push_back(detail::StoredItem{detail::ItemName(name), detail::ItemBytes(bytes)});
    return true;
}

bool AddItem(uint32_t database, NoteId id, std::string_view name, const Value& value) {
    std::vector<uint8_t> bytes;
    if (!EncodeValue(value, bytes)) {
        return false;
    }
    return AddRawItem(database, id, name, std::move(bytes));
}

bool HasNote(uint32_t database, NoteId id) {
    return detail::FindNote(database, id) != nullptr;
}

std::size_t NoteCount(uint32_t database) {
    detail::Database* db = FindDatabase(database);
    return db == nullptr ? 0 : db->notes.size();
}

std::vector<NoteId> NoteIds(uint32_t database) {
    std::vector<NoteId> ids;
    if (detail::Database* db = FindDatabase(database)) {
        ids.reserve(db->notes.size());
        for (const auto& note : db->notes) {
            ids.push_back(note.id);
        }
    }
    return ids;
}

// False stands for a missing database, note or item, or for bytes that do not decode. In the last
// case out may already be changed.
bool GetItem(uint32_t database, NoteId id, std::string_view name, Value& out) {
    const detail::StoredNote* note = detail::FindNote(database, id);
    const detail::StoredItem* item = note == nullptr ? nullptr : note->FindItem(name);
    return item != nullptr && DecodeValue(item->bytes.data(), item->bytes.size(), out);
}

// 0 reports failure and is never given out as a handle. The entries are not checked against the
// notes of the database.
uint16_t CreateCollection(uint32_t database, std::vector<NoteId> entries) {
    if (FindDatabase(database) == nullptr) {
        return 0;
    }
    auto& state = Db();
    // 65,535 handles; skip 0 and any handle still in use after a wrap.
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        // The counter moves on with every try, so a deleted handle is not given out again until
        // the numbers wrap from 65,535 to 1.
        uint16_t handle = state.nextCollection;
        state.nextCollection = static_cast<uint16_t>(handle == 0xFFFF ? 1 : handle + 1);
        if (handle != 0 && state.collections.count(handle) == 0) {
            state.collections.emplace(handle, detail::Collection{database, std::move(entries)});
            return handle;
        }
    }
    return 0;
}

bool DeleteCollection(uint16_t collection) {
    return Db().collections.erase(collection) != 0;
}

// Returns a copy; an unknown handle and an empty collection look the same to the caller.
std::vector<NoteId> CollectionEntries(uint16_t collection) {
    auto& collections = Db().collections;
    auto it = collections.find(collection);
    return it == collections.end() ? std::vector<NoteId>{} : it->second.entries;
}

void SetCollectionReadCap(uint32_t entries) {
    // A cap of 0 is stored as 1, so that a read can still move forward.
    Db().readCap = entries == 0 ? 1 : entries;
}

uint32_t CollectionReadCap() {
    return Db().readCap;
}

}  // namespace notescore
