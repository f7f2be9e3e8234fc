// Test support: one formula cell driven through the core's operations in the order the
// library's row writer calls them (WriteFormulaCell, src/export/note_row.cpp): 2040
// FormulaCompile, 182 OSLockHandle of the formula, 2412 ComputeStart, 2429 ComputeEvaluate,
// 182 OSLockHandle of the result; then the result unlocked (183 OSUnlockHandle) and freed
// (143 OSFreeHandle), the formula unlocked and freed, and 2413 ComputeEnd.
// For the tests, benchmarks and fuzz targets that must see what the filter's cells see. It
// allocates nothing of its own, so a count of allocations per cell counts the core's only.
#pragma once

#include <cstdint>
#include <string_view>

#include "notes_api.h"
#include "resource.h"

namespace support {

// What a cell does with its result while the result is locked: use(bytes, length) gets the
// block's bytes (its type word first) and returns 0 or a status that becomes the cell's. The
// status of the cell is the first failure; a lock that yields null is MSG_LOCK_FAILED, as the
// row writer answers it. matches, when given, receives ComputeEvaluate's (2429) "note matches"
// flag.
namespace detail {

// 2429 ComputeEvaluate and the result's lock, use and release, on a started computation.
template <typename Use>
Status EvaluateStarted(uint32_t computation, uint32_t note, Use&& use, int32_t* matches) {
    uint32_t result = 0;
    uint32_t resultLength = 0;
    Status status = ComputeEvaluate(computation, note, &result, &resultLength, matches, nullptr, nullptr);
    if (status != 0) {
        return status;
    }
    const auto* bytes = static_cast<const uint8_t*>(OSLockHandle(result));
    if (bytes == nullptr) {
        OSFreeHandle(result);
        return MSG_LOCK_FAILED;
    }
    status = use(bytes, resultLength);
    OSUnlockHandle(result);
    OSFreeHandle(result);
    return status;
}

inline Status Ended(Status status, uint32_t computation) {
    Status ended = ComputeEnd(computation);
    return status != 0 ? status : ended;
}

}  // namespace detail

// Start, evaluate, lock and end on compiled formula bytes the caller holds (locked).
template <typename Use>
Status EvaluateCompiled(const void* compiled, uint32_t note, Use&& use, int32_t* matches = nullptr) {
    uint32_t computation = 0;
    Status status = ComputeStart(0, compiled, &computation);
    if (status != 0) {
        return status;
    }
    return detail::Ended(detail::EvaluateStarted(computation, note, use, matches), computation);
}

// The whole cell from the formula's source, as the row writer computes it.
template <typename Use>
Status EvaluateFormula(std::string_view source, uint32_t note, Use&& use, int32_t* matches = nullptr) {
    uint32_t formula = 0;
    uint16_t compiledLength = 0;
    Status status = FormulaCompile(nullptr, 0, source.data(), static_cast<uint16_t>(source.size()), &formula,
                                   &compiledLength, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (status != 0) {
        return status;
    }
    const void* compiled = OSLockHandle(formula);
    if (compiled == nullptr) {
        OSFreeHandle(formula);
        return MSG_LOCK_FAILED;
    }
    uint32_t computation = 0;
    status = ComputeStart(0, compiled, &computation);
    const bool started = status == 0;
    if (started) {
        status = detail::EvaluateStarted(computation, note, use, matches);
    }
    // The computation is ended after the formula's block is gone, as the row writer ends it.
    OSUnlockHandle(formula);
    OSFreeHandle(formula);
    return started ? detail::Ended(status, computation) : status;
}

}  // namespace support
