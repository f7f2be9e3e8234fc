// Where the library's export stands, as recorded by the operations it calls, and the
// progress callback.
#include "notescore/activity.h"

#include <new>

#include "activity_record.h"
#include "registry.h"

namespace notescore {
namespace {

struct ActivityState {
    ExportActivity activity;
    ProgressCallback progress = nullptr;
    void* context = nullptr;
    unsigned every = 0;
    unsigned untilNext = 0;  // notes until the next progress call
};

ActivityState& State() {
    static ActivityState state;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        detail::OnReset([] { State().activity = ExportActivity{}; });
    }
    return state;
}

}  // namespace

const ExportActivity& LastActivity() {
    return State().activity;
}

void ResetActivity() {
    State().activity = ExportActivity{};
}

void OnNotesOpened(unsigned every, ProgressCallback progress, void* context) {
    ActivityState& s = State();
    s.progress = every == 0 ? nullptr : progress;
    s.context = context;
    s.every = every;
    s.untilNext = every;
}

namespace detail {

void RecordNoteAsked(uint32_t noteId) {
    ExportActivity& a = State().activity;
    a.noteAsked = true;
    a.noteId = noteId;
    a.noteOpened = false;
    a.cellsStarted = 0;
    a.formulaCompiled = false;
}

void RecordNoteOpened() {
    ActivityState& s = State();
    ++s.activity.notesOpened;
    s.activity.noteOpened = true;
    if (s.progress == nullptr) {
        return;
    }
    // The first note is reported too, so that a host can time the export from it.
    bool report = s.activity.notesOpened == 1;
    if (--s.untilNext == 0) {
        s.untilNext = s.every;
        report = true;
    }
    if (report) {
        s.progress(s.activity.notesOpened, s.context);
    }
}

void RecordCellStarted() {
    ExportActivity& a = State().activity;
    ++a.cellsStarted;
    a.formulaCompiled = false;
}

void RecordFormulaCompile(const char* text, uint16_t length) {
    ExportActivity& a = State().activity;
    a.formulaCompiled = true;
    // assign keeps the string's room, so a long export allocates here only when a longer
    // formula comes.
    try {
        a.formulaText.assign(text == nullptr ? "" : text, text == nullptr ? 0 : length);
    } catch (const std::bad_alloc&) {
        a.formulaText.clear();  // the report then names no formula; the compile goes on
        ++a.memoryRanOut;
    }
}

void RecordMemoryRanOut() {
    ++State().activity.memoryRanOut;
}

}  // namespace detail
}  // namespace notescore
