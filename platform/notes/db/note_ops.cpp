// Notes and items for the library: 2011 NoteOpen, 2008 NoteClose, 2062 ItemLookup.
#include <string>

#include "activity_record.h"
#include "call_gate.h"
#include "memory_guard.h"
#include "db_state.h"
#include "item_block.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "registry.h"

using namespace notescore;

extern "C" {

Status NOTESAPI NoteOpen(uint32_t database, uint32_t noteId, uint16_t flags, uint32_t* note) {
    return detail::FailingWithoutMemory([&]() -> Status {
        (void)flags;  // the core has one way of opening a note
        detail::RecordNoteAsked(noteId);
        if (auto injected = detail::EnterCall(ORDINAL_NoteOpen, database)) {
            return *injected;
        }
        if (note == nullptr) {
            return ERR_BAD_ARGUMENT;
        }
        *note = 0;
        detail::Database* db = detail::FindDatabase(database);
        if (db == nullptr) {
            return ERR_DATABASE_INVALID;
        }
        auto found = db->index.find(noteId);
        if (found == db->index.end()) {
            return ERR_NOTE_NOT_FOUND;
        }
        uint32_t handle = detail::RegisterObject(ObjectKind::Note, Owner::Library, "note");
        detail::ObjectRecord* record = detail::FindObject(handle, ObjectKind::Note);
        // The label "note 0x20FA" is put together only when a report shows it.
        record->labelHasId = true;
        record->labelId = noteId;
        record->noteDatabase = database;
        record->noteIndex = static_cast<uint32_t>(found->second);
        record->noteGeneration = 0;  // where the note lies is looked up at its first use
        *note = handle;
        detail::RecordNoteOpened();
        return 0;
    });
}

Status NOTESAPI NoteClose(uint32_t note) {
    return detail::FailingWithoutMemory([&]() -> Status {
        if (auto injected = detail::EnterCall(ORDINAL_NoteClose, note)) {
            return *injected;
        }
        if (detail::FindObject(note, ObjectKind::Note) == nullptr) {
            detail::NoteViolation("close of handle " + std::to_string(note) + ", which is not an open note");
            return ERR_NOTE_INVALID;
        }
        detail::UnregisterObject(note);
        return 0;
    });
}

Status NOTESAPI ItemLookup(uint32_t note, const char* name, uint16_t nameLength, BlockId* item, uint16_t* type,
                           BlockId* value, uint32_t* valueLength) {
    return detail::FailingWithoutMemory([&]() -> Status {
        const bool asksValue = item != nullptr || type != nullptr || value != nullptr || valueLength != nullptr;
        detail::ObjectRecord* open = detail::FindObject(note, ObjectKind::Note);
        if (open != nullptr) {
            detail::RecordItemAsked(open->labelId, name, name == nullptr ? 0 : nameLength);
        }
        if (auto injected = detail::EnterCall(ORDINAL_ItemLookup, note, asksValue)) {
            return *injected;
        }
        const detail::StoredNote* stored = open == nullptr ? nullptr : detail::NoteOfRecord(*open);
        if (stored == nullptr) {
            if (open == nullptr) {
                detail::NoteViolation("item lookup in handle " + std::to_string(note) + ", which is not an open note");
            }
            return ERR_NOTE_INVALID;
        }
        if (name == nullptr && nameLength != 0) {
            return ERR_BAD_ARGUMENT;
        }
        std::string_view wanted(name == nullptr ? "" : name, nameLength);
        // The item found last is tried first, then the one after it: a caller that asks for
        // one item twice (is it there, then its value), or for items in the order the note
        // holds them, finds it at once; any other order falls back to the note's own index.
        const detail::StoredItem* found = nullptr;
        const auto& items = stored->items;
        for (uint32_t i = open->itemHint; i < items.size() && i <= open->itemHint + 1; ++i) {
            if (detail::SameItemName(items[i].name, wanted)) {
                found = &items[i];
                break;
            }
        }
        if (found == nullptr) {
            found = stored->FindItem(wanted);
        }
        if (found == nullptr) {
            return ERR_ITEM_NOT_FOUND;
        }
        auto index = static_cast<uint32_t>(found - stored->items.data());
        open->itemHint = index;
        if (item != nullptr) {
            *item = detail::ItemBlockId(note, index);
        }
        if (type != nullptr) {
            *type = ReadU16(found->bytes.data());
        }
        if (value != nullptr) {
            *value = detail::ValueBlockId(note, index);
        }
        if (valueLength != nullptr) {
            *valueLength = static_cast<uint32_t>(found->bytes.size());
        }
        return 0;
    });
}

}  // extern "C"
