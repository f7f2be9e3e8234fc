// Internal: what the note, item and formula operations tell the activity record. Each is
// called first thing in its operation, before a fault can be injected, so the record also
// names the call that fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "notescore/activity.h"

namespace notescore::detail {

void RecordNoteAsked(uint32_t noteId);                                     // 2011 NoteOpen called
void RecordNoteOpened();                                                   // 2011 NoteOpen succeeded
void RecordItemAsked(uint32_t noteId, const char* name, uint16_t length);  // 2062 ItemLookup
void RecordFormulaEvaluated(uint32_t noteId, uint32_t computation);        // 2429 ComputeEvaluate
// 2413 ComputeEnd: the evaluated computation's program outlives it in the record.
void RecordComputationEnded(uint32_t computation, std::shared_ptr<const void>& program);

// The formula of the computation evaluated last, as the core shows it back (formula/).
std::string EvaluatedFormulaText(const ExportActivity& activity);
void RecordFormulaCompile(const char* text, uint16_t length);  // 2040 FormulaCompile
void RecordMemoryRanOut();                                     // an operation failed for want of memory

}  // namespace notescore::detail
