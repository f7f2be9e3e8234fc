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

struct FaultState {
    std::map<uint16_t, unsigned> calls;
    std::map<uint16_t, std::vector<CallFault>> callFaults;
    std::map<uint32_t, unsigned> locks;
    std::map<uint32_t, std::vector<LockFault>> lockFaults;
    std::vector<TraceEvent> trace;
    bool tracing = false;
};

FaultState& State() {
    static FaultState state;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        detail::OnReset([] { State() = FaultState{}; });
    }
    return state;
}

}  // namespace

void FailCall(uint16_t ordinal, unsigned nth, Status status, unsigned times) {
    FaultState& s = State();
    unsigned first = s.calls[ordinal] + (nth == 0 ? 1 : nth);
    s.callFaults[ordinal].push_back({first, first + (times == 0 ? 1 : times) - 1, status});
}

void NullLock(uint32_t handle, unsigned nth) {
    FaultState& s = State();
    s.lockFaults[handle].push_back({s.locks[handle] + (nth == 0 ? 1 : nth)});
}

void ClearFaults() {
    State().callFaults.clear();
    State().lockFaults.clear();
    State().locks.clear();
}

unsigned CallCount(uint16_t ordinal) {
    auto& calls = State().calls;
    auto it = calls.find(ordinal);
    return it == calls.end() ? 0 : it->second;
}

void StartTrace() {
    State().trace.clear();
    State().tracing = true;
}

void StopTrace() {
    State().tracing = false;
}

std::vector<TraceEvent> Trace() {
    return State().trace;
}

namespace detail {

std::optional<Status> EnterCall(uint16_t ordinal, uint32_t handle) {
    FaultState& s = State();
    unsigned n = ++s.calls[ordinal];
    if (s.tracing) {
        s.trace.push_back({ordinal, handle});
    }
    auto it = s.callFaults.find(ordinal);
    if (it != s.callFaults.end()) {
        for (const CallFault& fault : it->second) {
            if (n >= fault.first && n <= fault.last) {
                return fault.status;
            }
        }
    }
    return std::nullopt;
}

bool LockShouldFail(uint32_t handle) {
    FaultState& s = State();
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
