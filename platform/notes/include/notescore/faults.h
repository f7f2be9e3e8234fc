// Fault injection and call tracing, so that tests can drive every failure path of the
// library and check the order of its calls.
//
// An operation that fails by injection does nothing else. For operations without a status
// the failure reads as their own failure value: 182 OSLockHandle yields null, 323 IdTableScan
// ends the scan, 707 OSLoadString and 2196 ItemValueToText return length 0 (ItemValueToText
// writes an empty text), 393 OSGetMessageRoutine returns null, 183 OSUnlockHandle and 143
// OSFreeHandle do nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "notes_types.h"

namespace notescore {

// The nth call of the operation (1-based, counted from this call on) fails with status.
// times > 1 makes that many consecutive calls fail from the nth on.
void FailCall(uint16_t ordinal, unsigned nth, Status status, unsigned times = 1);

// The nth lock (1-based, from now on) of this memory handle yields null.
void NullLock(uint32_t handle, unsigned nth = 1);

// The nth chunk (1-based, from now on) a database's note arena asks of the system is
// refused, as when the system has no more memory: the arena throws std::bad_alloc.
void FailArenaChunk(unsigned nth);

void ClearFaults();

// Calls of an operation since the last reset.
unsigned CallCount(uint16_t ordinal);

struct TraceEvent {
    uint16_t ordinal;
    uint32_t handle;  // the handle the call was about (0 when none)
    // 2062 ItemLookup: the call asks for something of the item (an output is given), not
    // only whether the note holds it.
    bool asksValue = false;
};

void StartTrace();  // empties the trace and records from now on
void StopTrace();
std::vector<TraceEvent> Trace();

}  // namespace notescore
