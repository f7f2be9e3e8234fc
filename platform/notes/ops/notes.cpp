// The note operations: 2011 NoteOpen, 2008 NoteClose, on the notes of the database model.
#include <string>

#include "activity_record.h"
#include "call_gate.h"
#include "memory_guard.h"
#include "db/db_state.h"
#include "notes_api.h"
#include "notescore/status.h"
#include "registry.h"

using namespace notescore;

extern "C" {

// 2011 NoteOpen: a handle on the note of that ID in the database, for the library to close.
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

// 2008 NoteClose: ends the handle NoteOpen gave.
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

}  // extern "C"
