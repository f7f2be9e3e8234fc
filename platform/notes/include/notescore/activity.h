// Where the library's export stands, as the core sees it: the note it asked for last, the
// cell of that note it has reached, and the formula it compiled for that cell. The filter
// returns only a status; a host reads this after a failed export to tell the user which
// document and which column the export stopped at, and follows long exports through a
// progress callback.
#pragma once

#include <cstdint>
#include <string>

namespace notescore {

struct ExportActivity {
    unsigned notesOpened = 0;  // notes opened (2011 NoteOpen succeeded) since the last reset
    bool noteAsked = false;    // 2011 NoteOpen was called at least once
    uint32_t noteId = 0;       // the note of the last NoteOpen call
    bool noteOpened = false;   // and that call opened it
    // Each cell of a row starts with one presence lookup (2062 ItemLookup without
    // out-parameters), so this is the index of the cell being written, plus one; 0 before
    // the first cell.
    unsigned cellsStarted = 0;
    bool formulaCompiled = false;  // the current cell compiled a formula (2040 FormulaCompile)
    std::string formulaText;       // the text it compiled
    // Operations that failed for want of memory (ERR_NO_MEMORY, or a failure the
    // operation's caller may read as "nothing there", such as an item not found).
    unsigned memoryRanOut = 0;
};

// The activity since the last ResetActivity (or ResetCore).
const ExportActivity& LastActivity();

void ResetActivity();

// Calls progress(notesOpened, context) at the first note the library opens and after every
// `every` notes; a null progress ends the calls. The core does nothing else per note, so a
// host keeps the callback cheap and looks at its clock there.
using ProgressCallback = void (*)(unsigned notesOpened, void* context);
void OnNotesOpened(unsigned every, ProgressCallback progress, void* context);

}  // namespace notescore
