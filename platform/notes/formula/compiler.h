// Internal: parses formula source into a program, reporting the first error with the
// position of the token at fault.
#pragma once

#include <string_view>

#include "notescore/formula.h"
#include "program.h"

namespace notescore::formula {

// 0 on success; otherwise the status, with error filled.
Status CompileSource(std::string_view source, Program& program, FormulaError& error);

// Source to compiled bytes in one step (the host API and 2040 FormulaCompile share it).
Status CompileToBytes(std::string_view source, std::vector<uint8_t>& bytes, FormulaError& error);

}  // namespace notescore::formula
