// Where the library's export stands, as recorded by the operations it calls, and the
// progress callback.
#include "notescore/activity.h"

#include <cstring>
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

std::string FormulaTextAsked(const ExportActivity& activity) {
    switch (activity.lastAsked) {
        case ExportActivity::Asked::FormulaCompiled: return activity.formulaText;
        case ExportActivity::Asked::FormulaEvaluated: return detail::EvaluatedFormulaText(activity);
        default: return std::string();
    }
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
    a.lastAsked = ExportActivity::Asked::Nothing;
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

namespace {

// assign keeps the string's room, so a long export allocates here only when a longer
// formula comes. Without memory the record names nothing; the operation goes on.
void Remember(ExportActivity& a, ExportActivity::Asked asked, std::string& into, const char* text, uint16_t length) {
    try {
        into.assign(text == nullptr ? "" : text, text == nullptr ? 0 : length);
        a.lastAsked = asked;
    } catch (const std::bad_alloc&) {
        a.lastAsked = ExportActivity::Asked::Nothing;
        ++a.memoryRanOut;
    }
}

}  // namespace

void RecordItemAsked(uint32_t noteId, const char* name, uint16_t length) {
    ExportActivity& a = State().activity;
    a.noteId = noteId;
    a.noteOpened = true;
    a.lastAsked = ExportActivity::Asked::Item;
    a.itemNameCut = length > ExportActivity::kItemNameKept;
    a.itemNameLength = a.itemNameCut ? static_cast<uint16_t>(ExportActivity::kItemNameKept) : length;
    if (a.itemNameLength != 0) {
        std::memcpy(a.itemNameBytes, name, a.itemNameLength);
    }
}

void RecordFormulaCompile(const char* text, uint16_t length) {
    ExportActivity& a = State().activity;
    Remember(a, ExportActivity::Asked::FormulaCompiled, a.formulaText, text, length);
}

void RecordFormulaEvaluated(uint32_t noteId, uint32_t computation) {
    ExportActivity& a = State().activity;
    a.noteId = noteId;
    a.noteOpened = true;
    a.lastAsked = ExportActivity::Asked::FormulaEvaluated;
    a.evaluatedComputation = computation;
}

void RecordComputationEnded(uint32_t computation, std::shared_ptr<const void>& program) {
    ExportActivity& a = State().activity;
    if (a.evaluatedComputation == computation) {
        a.evaluatedProgram = std::move(program);
        a.evaluatedComputation = 0;
    }
}

void RecordMemoryRanOut() {
    ++State().activity.memoryRanOut;
}

}  // namespace detail
}  // namespace notescore
