// Internal: formulas the core has seen lately. The row writer compiles and starts the same
// column formula for every note; a real core would not parse and decode it again each time,
// so 2040 FormulaCompile keeps the compiled bytes of recent sources and 2412 ComputeStart
// the decoded programs of recent compiled bytes. Both are small fixed tables (the oldest
// entry of a slot gives way), so their memory does not grow with the run, and a hit is
// checked against the whole source or the whole compiled block, so it always gives what
// compiling or decoding would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "program.h"

namespace notescore::formula {

// The compiled bytes of source when it was compiled lately, else null.
const std::vector<uint8_t>* RecentCompile(std::string_view source);
void RememberCompile(std::string_view source, const std::vector<uint8_t>& bytes);

// The program of size compiled bytes (header included), decoded and checked once; null
// when they are not a sound compiled formula.
std::shared_ptr<const Program> DecodedProgram(const uint8_t* bytes, std::size_t size);

}  // namespace notescore::formula
