/* The module-wide buffer where a cell's text is put together: converted item values, joined
 * text lists, number and time lists with their ranges. */
#ifndef TABULOR_TEXT_BUFFER_H
#define TABULOR_TEXT_BUFFER_H

#include "notes_types.h"

/* The most characters a cell text built here holds; the buffer has one more byte for the NUL.
 * An item conversion is asked for at most ITEM_TEXT_MAX characters, which fit. */
#define TEXT_BUFFER_CAPACITY 65536u
#define ITEM_TEXT_MAX 65535u

extern char TextBuffer[TEXT_BUFFER_CAPACITY + 1];

/* Appends count bytes at *position; the text is not terminated. A cell text is never cut:
 * when it outgrows the buffer, the full buffer goes to the page (escaped) and the building
 * goes on from the buffer's start, so a text that fits reaches the page only once it is
 * complete. Returns 0, or the page's write status once a write has failed: the text must
 * not grow any further then. */
Status AppendText(uint32_t* position, const char* text, uint32_t count);

#endif
