// Internal: what the note, item and formula operations tell the activity record. Each is
// called first thing in its operation, before a fault can be injected, so the record also
// names the call that fails.
#pragma once

#include <cstdint>

namespace notescore::detail {

void RecordNoteAsked(uint32_t noteId);  // 2011 NoteOpen called
void RecordNoteOpened();                // 2011 NoteOpen succeeded
void RecordCellStarted();               // 2062 ItemLookup as a presence lookup
void RecordFormulaCompile(const char* text, uint16_t length);  // 2040 FormulaCompile
void RecordMemoryRanOut();  // an operation failed for want of memory

}  // namespace notescore::detail
