// A compiled formula at a bare pointer: bounded by the core's block that holds it, if any.
#include "pointer_block.h"

#include "formula_cache.h"
#include "memory_internal.h"
#include "notescore/status.h"

namespace notescore::formula {

Status DecodeAtPointer(const void* address, std::shared_ptr<const Program>& program) {
    if (address == nullptr) {
        return ERR_BAD_ARGUMENT;
    }
    const auto* bytes = static_cast<const uint8_t*>(address);
    std::size_t available = 0;
    bool bounded = detail::BytesAfter(address, available);
    if (bounded && available < kHeaderSize) {
        return ERR_FORMULA_CORRUPT;
    }
    std::size_t total = 0;
    if (!ReadHeader(bytes, total) || (bounded && total > available)) {
        return ERR_FORMULA_CORRUPT;
    }
    program = DecodedProgram(bytes, total);
    return program == nullptr ? ERR_FORMULA_CORRUPT : 0;
}

}  // namespace notescore::formula
