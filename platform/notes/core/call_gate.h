// Internal: the first thing each ordinal operation does. It counts and traces the call and
// tells whether a test has injected a failure into it.
#pragma once

#include <cstdint>
#include <optional>

#include "notes_types.h"

namespace notescore::detail {

// Returns the injected status when this call is to fail.
std::optional<Status> EnterCall(uint16_t ordinal, uint32_t handle);

// True when a test asked for this lock of the handle to yield null.
bool LockShouldFail(uint32_t handle);

}  // namespace notescore::detail
