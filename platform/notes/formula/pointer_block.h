// Internal: reading a compiled formula that arrives as a bare pointer (2045
// FormulaDecompile, 2412 ComputeStart).
#pragma once

#include <memory>

#include "notes_types.h"
#include "program.h"

namespace notescore::formula {

// Decodes the compiled formula at address (or finds it decoded lately). When a memory
// block of the core holds the address, nothing past the block's end is read, whatever the
// header claims. Returns 0, ERR_BAD_ARGUMENT for a null address, or ERR_FORMULA_CORRUPT.
Status DecodeAtPointer(const void* address, std::shared_ptr<const Program>& program);

}  // namespace notescore::formula
