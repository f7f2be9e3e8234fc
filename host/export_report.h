// What the host tells the user after a failed export, beside the status: where in the view
// the export stopped (the document, the column, the formula) and what to do.
#pragma once

#include <string>
#include <vector>

#include "notes_types.h"
#include "notescore/activity.h"
#include "host_records.h"
#include "notescore/item_name_index.h"

namespace host {

struct StopPlace {
    Status status = 0;
    notescore::ExportActivity activity;
    const std::vector<notescore::ColumnDef>* columns = nullptr;
    bool closeFailed = false;  // the filter showed "Unable to close note."
    uint32_t database = 0;     // the database exported, to tell why a formula failed on a document
    // The index of its item names, when the load's warnings made one (else one is made here
    // when a hint needs it).
    const notescore::ItemNameIndex* names = nullptr;
};

// Lines such as "it stopped at document 0x20FA, column 7 \"Amount\" (formula: Price / 0)",
// then why, when the host can tell, and a hint with the mend ("hint: ... write
// @If(@IsAvailable(Discount); ...; ...)"); none when the export stopped before any document.
std::vector<std::string> DescribeStopPlace(const StopPlace& place);

// The meaning of one of the filter's own statuses, for when its string table lacks the
// text; null for a number the filter does not use.
const char* FilterStatusMeaning(Status status);

// What a user does about a filter status (null when its message says it already).
const char* FilterStatusAdvice(Status status);

}  // namespace host
