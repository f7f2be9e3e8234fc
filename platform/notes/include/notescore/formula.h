// Host-side formula API: what a host (or a test) needs to hand a column formula to the
// library in compiled form, and to run formulas directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notes_types.h"
#include "notescore/value.h"

namespace notescore::detail {
struct StoredNote;
}

namespace notescore {

struct FormulaError {
    Status status = 0;
    // 1-based line and column; 0-based byte offset and byte length of the token at fault.
    uint16_t line = 0, column = 0, offset = 0, length = 0;
    std::string message;  // readable, with the position
};

// Compiles source into a host-owned memory block holding the compiled formula, as a view's
// column descriptor carries it. Returns 0 and fills error on failure.
uint32_t HostCompileFormula(std::string_view source, FormulaError* error = nullptr);

// Compiled bytes of source (no handle); empty and error filled on failure.
std::vector<uint8_t> CompileFormulaBytes(std::string_view source, FormulaError* error = nullptr);

// Canonical source of compiled bytes; false when they are damaged.
bool DecompileFormulaBytes(const uint8_t* compiled, std::size_t size, std::string& source);

// Evaluates compiled bytes against a note (null: a note without items, id 0) as 2429
// ComputeEvaluate does, without handles. Returns 0 and the result, or the status
// (ERR_FORMULA_CORRUPT for damaged bytes, ERR_FORMULA_TYPE and the other ERR_FORMULA_*
// statuses at evaluation).
Status EvaluateFormulaBytes(const uint8_t* compiled, std::size_t size, const detail::StoredNote* note, Value& result);

// Compiles and evaluates source in one step; a compile error fills error as above.
Status EvaluateFormula(std::string_view source, const detail::StoredNote* note, Value& result,
                       FormulaError* error = nullptr);

// An item a formula names (not one of its temporary variables), where the source first
// names it.
struct FormulaItemName {
    std::string name;               // as first written
    uint16_t line = 0, column = 0;  // 1-based, in the formula's source
};

// The items source names, each once (names are case-insensitive), in source order; empty
// when it does not compile.
std::vector<FormulaItemName> FormulaItemNames(std::string_view source);

// Why source fails with ERR_FORMULA_TYPE on note id of database, for a person: the operator
// or @function, what its operands are in that document, and the function that converts
// where there is one. Empty when it does not fail so there.
std::string ExplainTypeFailure(uint32_t database, NoteId id, std::string_view source);

}  // namespace notescore
