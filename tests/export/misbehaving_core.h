// A core that misbehaves on request, or behaves as another core may, for what the core's own
// injection cannot make: a collection read that fails yet hands over its buffer, an
// evaluation that reports a result shorter than what its type word announces, text-list
// entries handed back from the core's own storage rather than from inside the list. The test
// program's own definitions of these operations come before the core's, so the library's
// calls reach them first; unarmed, they only pass the call on to the core.
#pragma once

#include <cstdint>

#include "notes_types.h"

namespace misbehave {

// The nth collection read from now is made, then reported as failing with status; the
// buffer it obtained is still handed back.
void FailReadKeepingBuffer(unsigned nth, Status status);

// The nth evaluation from now reports its result as length bytes long.
void ShortenResult(unsigned nth, uint32_t length);

// From now on 2111 hands back a copy of each entry, NUL-terminated, in storage of its own.
void CopyListEntries();

void Reset();

}  // namespace misbehave
