// The formula front end on any source text: it compiles or says why; what compiles
// decompiles to a canonical source that compiles to the same bytes, and evaluates against a
// note to a value or a status.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_note.h"
#include "notescore/formula.h"
#include "notescore/timedate.h"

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
    if (notescore::EvaluateFormulaBytes(bytes.data(), bytes.size(), &note, result) == 0) {
        std::vector<uint8_t> encoded;
        notescore::EncodeValue(result, encoded);
        if (encoded.size() < 2) {
            std::abort();
        }
    }
    return 0;
}
