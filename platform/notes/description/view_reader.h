// Internal: the description's "view" (its title, columns and entries) and its "selection",
// a list of entries as the view's are written.
#pragma once

#include "description_reader.h"
#include "pending_description.h"

namespace notescore::detail {

// Each reads the member's value at the reader's place into `out`.
void ReadView(DescriptionReader& in, PendingDescription& out);
void ReadSelection(DescriptionReader& in, PendingDescription& out);

}  // namespace notescore::detail
