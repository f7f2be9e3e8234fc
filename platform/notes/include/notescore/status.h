// Statuses of the emulated Notes core, each with a name and a text.
#pragma once

#include <cstdint>

#include "notes_types.h"

namespace notescore {

enum CoreStatus : Status {
#define CORE_STATUS(name, value, text) name = value,
#include "status_codes.inc"
#undef CORE_STATUS
};

// The status's name ("ERR_NOTE_NOT_FOUND") or nullptr when the core does not define it.
const char* StatusName(Status status);
// The status's text ("Note not found in the database") or nullptr when unknown.
const char* StatusText(Status status);

}  // namespace notescore
