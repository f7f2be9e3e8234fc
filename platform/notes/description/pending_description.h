// Internal: a description as read, before anything is created from it. The readers fill it,
// the references are checked in it, and only then is it committed into the core.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "json_reader.h"
#include "note_arena.h"
#include "db/note_index.h"
#include "note_model.h"
#include "notescore/description.h"
#include "notescore/column_def.h"

namespace notescore::detail {

// A view entry or a selected entry, where the file writes it.
struct EntryRef {
    uint32_t id = 0;
    TextPos pos;
    bool mayBeMissing = false;  // {"note": ..., "missing": true}
    bool isCategoryLabel = false;
};

struct PendingDescription {
    PendingDescription() = default;
    PendingDescription(const PendingDescription&) = delete;
    PendingDescription& operator=(const PendingDescription&) = delete;
    ~PendingDescription() { notes.clear(); }  // before the arena their item lists are in

    std::string databaseTitle;
    std::string viewTitle;
    std::vector<ColumnDef> columns;
    std::vector<ColumnPlaces> columnPlaces;              // where each column's members stand
    std::vector<std::vector<uint8_t>> compiledFormulas;  // each column's, empty for none
    std::vector<StoredNote> notes;
    std::unique_ptr<NoteArena> arena = std::make_unique<NoteArena>();
    std::vector<TextPos> notePos;  // where each note starts
    NoteIndex index;               // note ID -> position in notes
    bool hasEntries = false;
    std::vector<EntryRef> entries;
    bool hasSelection = false;
    bool selectionIsNull = false;
    std::vector<EntryRef> selection;
};

}  // namespace notescore::detail
