// Internal: the description's "notes" array, read straight into the form the database keeps:
// each note's items in the pending description's arena, its ID in the index.
#pragma once

#include <cstddef>

#include "description_reader.h"
#include "pending_description.h"

namespace notescore::detail {

// Reads the array at the reader's place into out.notes, out.index and out.notePos; refuses a
// bad note, item or duplicate ID. textBytes, the size of the whole text when known (else 0),
// sizes the lists up front.
void ReadNotes(DescriptionReader& in, std::size_t textBytes, PendingDescription& out);

}  // namespace notescore::detail
