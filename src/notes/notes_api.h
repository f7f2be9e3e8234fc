/* Declarations of the Notes core operations, expanded from the one table notes_ops.inc.
 * On Windows they are imported from nnotes.dll by ordinal; elsewhere they are resolved by
 * name from the core module the host loaded. Where the export's pattern of calls looks
 * wasteful but is its own rule (nothing kept between notes, a presence lookup before the
 * value), the call is marked "Deliberate:" with that rule. */
#ifndef TABULOR_NOTES_API_H
#define TABULOR_NOTES_API_H

#include "notes_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NOTES_OP(ordinal, name, result, params, bytes) result NOTESAPI name params;
#include "notes_ops.inc"
#undef NOTES_OP

#ifdef __cplusplus
}
#endif

/* Ordinal numbers by name, e.g. ORDINAL_OSLockHandle, where an operation is named by its number. */
enum NotesOrdinal {
#define NOTES_OP(ordinal, name, result, params, bytes) ORDINAL_##name = ordinal,
#include "notes_ops.inc"
#undef NOTES_OP
    ORDINAL_NONE = 0
};

#endif
