// Faults armed by tests, and the trace of every call, kept behind the call gate.
#include "notescore/faults.h"

#include <map>
#include <vector>

#include "call_gate.h"
#include "registry.h"

namespace notescore {
namespace {

struct CallFault {
    unsigned first;  // absolute call number of the first failing call
    unsigned last;
    Status status;
};

struct LockFault {
    unsigned nth;  // absolute lock number of this handle
};

// The faults and the trace; the counts and the fast path's flags live in the gate.
struct FaultState {
    std::map<uint16_t, unsigned> otherCalls;  // ordinals past the gate's array
    std::map<uint16_t, std::vector<CallFault>> callFaults;
    std::map<uint32_t, unsigned> locks;
    std::map<uint32_t, std::vector<LockFault>> lockFaults;
    std::vector<TraceEvent> trace;
    unsigned chunksToRefuse = 0;  // the chunk asked for when it reaches 1 is refused
};

using detail::g_gate;

FaultState& State() {
    static FaultState state;
    return state;
}

// Registered at load, before any call is counted, so that ResetCore always clears the counts.
const bool g_resetHooked = (detail::OnReset([] {
                                State() = FaultState{};
                                g_gate = detail::GateState{};
                            }),
                            true);

unsigned& Counter(uint16_t ordinal) {
    return ordinal < detail::kGateOrdinals ? g_gate.calls[ordinal] : State().otherCalls[ordinal];
}

void Arm(uint16_t ordinal, bool armed) {
    if (ordinal < detail::kGateOrdinals) {
        g_gate.slow[ordinal] = armed;
    }
}

}  // namespace

void FailCall(uint16_t ordinal, unsigned nth, Status status, unsigned times) {
    FaultState& s = State();
    unsigned first = Counter(ordinal) + (nth == 0 ? 1 : nth);
    s.callFaults[ordinal].push_back({first, first + (times == 0 ? 1 : times) - 1, status});
    Arm(ordinal, true);
}

void NullLock(uint32_t handle, unsigned nth) {
    FaultState& s = State();
    s.lockFaults[handle].push_back({s.locks[handle] + (nth == 0 ? 1 : nth)});
}

void FailArenaChunk(unsigned nth) {
    State().chunksToRefuse = nth == 0 ? 1 : nth;
}

void ClearFaults() {
    State().chunksToRefuse = 0;
    for (const auto& entry : State().callFaults) {
        Arm(entry.first, false);
    }
    State().callFaults.clear();
    State().lockFaults.clear();
    State().locks.clear();
}

unsigned CallCount(uint16_t ordinal) {
    if (ordinal < detail::kGateOrdinals) {
        return g_gate.calls[ordinal];
    }
    auto& calls = State().otherCalls;
    auto it = calls.find(ordinal);
    return it == calls.end() ? 0 : it->second;
}

void StartTrace() {
    State().trace.clear();
    g_gate.tracing = true;
}

void StopTrace() {
    g_gate.tracing = false;
}

std::vector<TraceEvent> Trace() {
    return State().trace;
}

namespace detail {

GateState g_gate{};

std::optional<Status> EnterCallSlow(uint16_t ordinal, uint32_t handle, bool asksValue) {
    FaultState& s = State();
    unsigned n = ++Counter(ordinal);
    if (g_gate.tracing) {
        s.trace.push_back({ordinal, handle, asksValue});
    }
    auto it = s.callFaults.find(ordinal);
    if (it == s.callFaults.end()) {
        return std::nullopt;
    }
    bool later = false;
    for (const CallFault& fault : it->second) {
        if (n >= fault.first && n <= fault.last) {
            return fault.status;
        }
        later = later || n < fault.last;
    }
    if (!later) {
        // Counts only grow: faults whose calls are all past can never fire again.
        s.callFaults.erase(it);
        Arm(ordinal, false);
    }
    return std::nullopt;
}

bool ArenaChunkShouldFail() {
    unsigned& left = State().chunksToRefuse;
    return left != 0 && --left == 0;
}

bool LockShouldFail(uint32_t handle) {
    FaultState& s = State();
    if (s.lockFaults.empty()) {
        return false;
    }
    auto it = s.lockFaults.find(handle);
    if (it == s.lockFaults.end()) {
        // Only handles with a lock fault to come are counted, so that a long run's handles
        // leave no trace here.
        return false;
    }
    unsigned n = ++s.locks[handle];
    for (const LockFault& fault : it->second) {
        if (fault.nth == n) {
            return true;
        }
    }
    return false;
}

}  // namespace detail
}  // namespace notescore
