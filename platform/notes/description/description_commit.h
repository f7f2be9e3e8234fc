// Internal: the last steps of a load. The references are checked in the pending description,
// so that a failed load creates nothing; only then is it committed into the core.
#pragma once

#include "notescore/description.h"
#include "pending_description.h"

namespace notescore::detail {

// Every view entry and selected entry must name a note of the file, unless it is marked
// missing or is a category; throws JsonFailure at the first that does not.
void CheckReferences(const PendingDescription& pending);

// Creates the database (the notes and their index move into it as they are), the view's
// collection and the selection table. Cannot fail once the references are checked.
void Commit(PendingDescription& pending, LoadedDescription& out);

}  // namespace notescore::detail
