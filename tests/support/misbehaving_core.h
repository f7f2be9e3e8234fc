// A core that misbehaves on request, or behaves as another core may, for what the core's own
// injection cannot make: a collection read that fails yet hands over its buffer, or that
// claims more entries than it holds, an
// evaluation that reports a result shorter than what its type word announces, text-list
// entries handed back from the core's own storage rather than from inside the list, texts
// that fill the room asked for, are said to be longer than they are, or end without a NUL.
// The test program's own definitions of these operations come before the core's, so the
// library's calls reach them first; unarmed, they only pass the call on to the core.
#pragma once

#include <cstdint>

#include "notes_types.h"

namespace misbehave {

// The nth collection read from now is made, then reported as failing with status; the
// buffer it obtained is still handed back.
void FailReadKeepingBuffer(unsigned nth, Status status);

// The nth collection read from now reports count entries returned; the lock of its buffer
// yields a copy of the buffer's real entries that ends right before a page that cannot be
// read, so that a read past them faults.
void OverstateReadCount(unsigned nth, uint32_t count);

// How often the library locked the buffer of the read whose count was overstated.
unsigned LocksOfOverstatedBuffer();

// The nth evaluation from now reports its result as length bytes long.
void ShortenResult(unsigned nth, uint32_t length);

// From now on 2111 TextListEntry hands back a copy of each entry, NUL-terminated, in storage of
// its own.
void CopyListEntries();

// The nth call of 707 OSLoadString, 205 NumberToText or 224 TimeToText from now writes its own
// text and then '#' up to count characters, cut to the max it was asked for, and reports the
// length as `reported` (as the count it wrote when 0): a core whose text fills the room asked
// for, or one that says its text is longer than the room.
void PadText(uint16_t ordinal, unsigned nth, uint16_t count, uint16_t reported = 0);

// What OSLoadString (707) and ItemValueToText (2196) write after their text from now on: its
// NUL, as the core does; nothing, so the buffer keeps what it held there; or a '#'.
enum class TextEnd { Nul, Nothing, Hash };
void EndTextsWith(TextEnd end);

// Each of them, named for a test's trace.
struct NamedTextEnd {
    const char* name;
    TextEnd end;
};
inline constexpr NamedTextEnd kTextEnds[] = {
    {"the core's NUL", TextEnd::Nul}, {"no NUL", TextEnd::Nothing}, {"a '#' for the NUL", TextEnd::Hash}};

void Reset();

}  // namespace misbehave
