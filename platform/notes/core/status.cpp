// The name and text of each status of the core, from status_codes.inc.
#include "notescore/status.h"

namespace notescore {

const char* StatusName(Status status) {
    switch (status) {
#define CORE_STATUS(name, value, text) \
    case value:                        \
        return #name;
#include "notescore/status_codes.inc"
#undef CORE_STATUS
        default: return nullptr;
    }
}

const char* StatusText(Status status) {
    switch (status) {
#define CORE_STATUS(name, value, text) \
    case value:                        \
        return text;
#include "notescore/status_codes.inc"
#undef CORE_STATUS
        default: return nullptr;
    }
}

}  // namespace notescore
