// Internal: the first thing each ordinal operation does. It counts and traces the call and
// tells whether a test has injected a failure into it. With no fault armed for the
// operation and no trace running, a call costs one increment and one test.
#pragma once

#include <cstdint>
#include <optional>

#include "notes_types.h"

namespace notescore::detail {

// Ordinals below this are counted in a flat array; the rest (none of the table's today)
// take the slow path.
constexpr uint16_t kGateOrdinals = 4096;

struct GateState {
    unsigned calls[kGateOrdinals];
    bool slow[kGateOrdinals];  // a fault is armed for the ordinal
    bool tracing;
};

extern GateState g_gate;

// Counts the call and looks up the faults and the trace.
std::optional<Status> EnterCallSlow(uint16_t ordinal, uint32_t handle, bool asksValue);

// Returns the injected status when this call is to fail. asksValue goes into the trace
// (TraceEvent::asksValue).
inline std::optional<Status> EnterCall(uint16_t ordinal, uint32_t handle, bool asksValue = false) {
    GateState& gate = g_gate;
    if (ordinal < kGateOrdinals && !gate.slow[ordinal] && !gate.tracing) {
        ++gate.calls[ordinal];
        return std::nullopt;
    }
    return EnterCallSlow(ordinal, handle, asksValue);
}

// True when a test asked for this lock of the handle to yield null.
bool LockShouldFail(uint32_t handle);

// True when a test asked for the note arena's chunk being taken now to be refused.
bool ArenaChunkShouldFail();

}  // namespace notescore::detail
