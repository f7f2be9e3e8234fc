// The host-side formula API: compile for a column descriptor, decompile, evaluate directly.
#include <new>

#include "compiler.h"
#include "evaluator.h"
#include "memory_internal.h"
#include "notescore/formula.h"
#include "notescore/status.h"

namespace notescore {

std::vector<uint8_t> CompileFormulaBytes(std::string_view source, FormulaError* error) {
    FormulaError local;
    std::vector<uint8_t> bytes;
    formula::CompileToBytes(source, bytes, error != nullptr ? *error : local);
    return bytes;
}

// An empty vector counts as failure and gives 0. The block belongs to Owner::Host, unlike the
// library-owned one from FormulaCompile.
uint32_t HostCompileFormula(std::string_view source, FormulaError* error) {
    std::vector<uint8_t> bytes = CompileFormulaBytes(source, error);
    if (bytes.empty()) {
        return 0;
    }
    return detail::AllocBlock(Owner::Host, bytes.data(), bytes.size(), "compiled formula");
}

// On failure source keeps its old content.
bool DecompileFormulaBytes(const uint8_t* compiled, std::size_t size, std::string& source) {
    formula::Program program;
    if (compiled == nullptr || !formula::DecodeProgram(compiled, size, program)) {
        return false;
    }
    source = formula::ProgramToSource(program);
    return true;
}

Status EvaluateFormulaBytes(const uint8_t* compiled, std::size_t size, const detail::StoredNote* note, Value& result) {
    formula::Program program;
    if (compiled == nullptr || !formula::DecodeProgram(compiled, size, program)) {
        return ERR_FORMULA_CORRUPT;
    }
    return formula::Evaluate(program, note, result);
}

Status EvaluateFormula(std::string_view source, const detail::StoredNote* note, Value& result, FormulaError* error) {
    FormulaError local;
    // The compiler needs a place to write its error, so local stands in when the caller passes
    // null.
    FormulaError& failure = error != nullptr ? *error : local;
    formula::Program program;
    if (Status status = formula::CompileSource(source, program, failure)) {
        return status;
    }
    return formula::Evaluate(program, note, result);
}

}  // namespace notescore
