/* Declarations of the Notes core operations, expanded from the one table notes_ops.inc.
 * On Windows they are imported from nnotes.dll by ordinal; elsewhere they are resolved by
 * name from the emulated core. The pattern of the library's calls that the emulated core
 * and the host rely on is listed in platform/notes/library_habits.md; each such call in the
 * library is marked "Deliberate:". */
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

/* Ordinal numbers by name, e.g. ORDINAL_OSLockHandle, for the core's fault injection and trace. */
enum NotesOrdinal {
#define NOTES_OP(ordinal, name, result, params, bytes) ORDINAL_##name = ordinal,
#include "notes_ops.inc"
#undef NOTES_OP
    ORDINAL_NONE = 0
};

#endif
