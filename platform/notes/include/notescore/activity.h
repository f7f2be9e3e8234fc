// Where the library's export stands, as the core sees it: the note it asked for last, and
// what it asked of that note last, an item by its name or a formula by its text. The filter
// returns only a status; a host reads this after a failed export to tell the user which
// document the export stopped at and, by matching the name or text to the view's columns,
// which column; it follows long exports through a progress callback. Nothing here depends
// on the order in which a caller makes its calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace notescore {

struct ExportActivity {
    unsigned notesOpened = 0;  // notes opened (2011 NoteOpen succeeded) since the last reset
    bool noteAsked = false;    // 2011 NoteOpen was called at least once
    // The note of the last call about a note: NoteOpen, or an ItemLookup or ComputeEvaluate
    // on an open note.
    uint32_t noteId = 0;
    bool noteOpened = false;  // that note is open (the NoteOpen call did not fail)
    // What was asked for last, since the last NoteOpen: an item (2062 ItemLookup, whatever
    // it asked of it), a formula by its text (2040 FormulaCompile), or a computation's
    // formula against a note (2429 ComputeEvaluate). The calls that work on what these gave
    // (ItemValueToText, ComputeStart, TextListEntry, the conversions) name nothing of their
    // own; FormulaTextAsked gives the formula's text in both formula cases.
    enum class Asked : uint8_t { Nothing, Item, FormulaCompiled, FormulaEvaluated };
    Asked lastAsked = Asked::Nothing;
    // The name of the last ItemLookup: its first kItemNameKept bytes, itemNameCut when it
    // was longer. Kept in place, so a lookup costs a short copy.
    static constexpr std::size_t kItemNameKept = 255;
    char itemNameBytes[kItemNameKept] = {};
    uint16_t itemNameLength = 0;
    bool itemNameCut = false;
    std::string_view itemName() const { return std::string_view(itemNameBytes, itemNameLength); }
    std::string formulaText;  // the text of the last FormulaCompile
    // The last ComputeEvaluate's computation, and its program once the computation ended.
    uint32_t evaluatedComputation = 0;
    std::shared_ptr<const void> evaluatedProgram;
    // Operations that failed for want of memory (ERR_NO_MEMORY, or a failure the
    // operation's caller may read as "nothing there", such as an item not found).
    unsigned memoryRanOut = 0;
};

// The activity since the last ResetActivity (or ResetCore).
const ExportActivity& LastActivity();

// The text of the formula asked for last: the text compiled, or the evaluated computation's
// formula as the core shows it back; empty when the last thing asked was no formula.
std::string FormulaTextAsked(const ExportActivity& activity);

void ResetActivity();

// Calls progress(notesOpened, context) at the first note the library opens and after every
// `every` notes; a null progress ends the calls. The core does nothing else per note, so a
// host keeps the callback cheap and looks at its clock there.
using ProgressCallback = void (*)(unsigned notesOpened, void* context);
void OnNotesOpened(unsigned every, ProgressCallback progress, void* context);

}  // namespace notescore
