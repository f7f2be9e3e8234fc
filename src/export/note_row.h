/* One data row of the page for one note. */
#ifndef TABULOR_NOTE_ROW_H
#define TABULOR_NOTE_ROW_H

#include "notes_types.h"

/* Opens the note, writes one cell per column of the column table (the note's item named by
 * the column, otherwise the column's formula evaluated against the note) and closes it.
 * Returns 0, or the status of the first failure; the module is only used for messages. */
Status WriteNoteRow(uint32_t database, NoteId noteId, uint32_t module);

#endif
