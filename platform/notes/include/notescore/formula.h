// Host-side formula API: what a host (or a test) needs to hand a column formula to the
// library in compiled form, and to run formulas directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notes_types.h"

namespace notescore {

struct FormulaError {
    Status status = 0;
    uint16_t line = 0, column = 0, offset = 0, length = 0;  // 1-based line and column
    std::string message;                                     // readable, with the position
};

// Compiles source into a host-owned memory block holding the compiled formula, as a view's
// column descriptor carries it. Returns 0 and fills error on failure.
uint32_t HostCompileFormula(std::string_view source, FormulaError* error = nullptr);

// Compiled bytes of source (no handle); empty and error filled on failure.
std::vector<uint8_t> CompileFormulaBytes(std::string_view source, FormulaError* error = nullptr);

// Canonical source of compiled bytes; false when they are damaged.
bool DecompileFormulaBytes(const uint8_t* compiled, std::size_t size, std::string& source);

}  // namespace notescore
