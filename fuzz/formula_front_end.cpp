// The formula front end on any source text: it compiles or says why; what compiles
// decompiles to a canonical source that compiles to the same bytes, and evaluates against a
// note to a value or a status. The ordinal operations (2040 FormulaCompile, 2412
// ComputeStart, 2429 ComputeEvaluate, 2413 ComputeEnd), which keep buffers and recent
// formulas from call to call, give the same status and result bytes as a fresh evaluation,
// and leave nothing of theirs behind. Text from UTF-8 stays UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula_cell.h"
#include "fuzz_note.h"
#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/formula.h"
#include "notescore/memory.h"
#include "notescore/status.h"
#include "notescore/timedate.h"
#include "utf8_text.h"

namespace {

// The sample note in a database, opened once for every input, as the row writer holds it.
uint32_t OpenSampleNote(const notescore::detail::StoredNote& note) {
    uint32_t database = notescore::CreateDatabase("fuzz");
    notescore::AddNote(database, note.id, note.created, note.modified);
    for (const auto& item : note.items) {
        notescore::AddRawItem(database, note.id, item.name, item.bytes);
    }
    uint32_t handle = 0;
    if (NoteOpen(database, note.id, 0, &handle) != 0) {
        std::abort();
    }
    return handle;
}

// The cell as the row writer computes it; the result block's bytes.
Status EvaluateThroughOperations(const std::string& source, uint32_t note, std::vector<uint8_t>& result) {
    return support::EvaluateFormula(source, note, [&](const uint8_t* bytes, uint32_t length) {
        result.assign(bytes, bytes + length);
        return Status{0};
    });
}

bool ValidUtf8(const std::string& text) {
    notescore::utf8::Validator check;
    return check.Feed(text.data(), text.size(), 0) && check.AtBoundary();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const notescore::detail::StoredNote note = [] {
        notescore::SetClock(fuzzing::Time("2010-03-04 05:06:07"));
        return fuzzing::SampleNote();
    }();
    if (size > 0xFFFF) {
        return 0;  // the longest source a column descriptor's length holds
    }
    std::string source(reinterpret_cast<const char*>(data), size);
    notescore::FormulaError error;
    std::vector<uint8_t> bytes = notescore::CompileFormulaBytes(source, &error);
    if (bytes.empty()) {
        if (error.status == 0 || error.message.empty()) {
            std::abort();  // a refused formula must say why
        }
        return 0;
    }
    std::string canonical;
    if (!notescore::DecompileFormulaBytes(bytes.data(), bytes.size(), canonical)) {
        std::abort();
    }
    notescore::FormulaError again;
    if (notescore::CompileFormulaBytes(canonical, &again) != bytes) {
        std::abort();  // the canonical source means something else
    }
    notescore::Value result;
    Status status = notescore::EvaluateFormulaBytes(bytes.data(), bytes.size(), &note, result);
    std::vector<uint8_t> encoded;
    if (status == 0 && (!notescore::EncodeValue(result, encoded) || encoded.size() > UINT32_MAX)) {
        status = notescore::ERR_FORMULA_TOO_LARGE;  // as 2429 refuses a value it cannot lay out
    }
    static const uint32_t open = OpenSampleNote(note);
    std::vector<uint8_t> block;
    if (EvaluateThroughOperations(source, open, block) != status || (status == 0 && block != encoded)) {
        std::abort();  // the operations and a fresh evaluation disagree
    }
    // Text functions cut between characters: from UTF-8 source and items (all but Latin's),
    // every text they give is UTF-8.
    if (status == 0 && ValidUtf8(source) && notescore::utf8::FoldName(source).find("latin") == std::string::npos) {
        for (const std::string& text : result.texts) {
            if (!ValidUtf8(text)) {
                std::abort();
            }
        }
    }
    if (notescore::LiveObjects().size() != 2) {
        std::abort();  // beyond the database and the open note, something was left alive
    }
    return 0;
}
