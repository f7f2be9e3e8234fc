/* The one output file of an export and the only route by which text reaches it. */
#ifndef TABULOR_OUTPUT_STREAM_H
#define TABULOR_OUTPUT_STREAM_H

#include <stdio.h>

#include "notes_types.h"

/* The open page, or null when none is open (none yet, closed, or closed by a failed write). */
extern FILE* OutputStream;

/* Opens the page file in mode "w+" (created or truncated). False when it cannot be opened. */
int OpenOutputStream(const char* fileName);

/* Closes the page file if it is still open; a failing close counts as a failed write. */
void CloseOutputStream(void);

/* Writes a piece of markup or fixed text as it stands, in one write. Nothing happens with no
 * stream open or for an empty text. A write that leaves the stream's error indicator set
 * closes the stream, so later writes are skipped, and is remembered. */
void WriteHtml(const char* text);

/* Writes length bytes of document text (a title, a cell value) with the five characters
 * that could change the page's structure written as entities. Text of any length goes out
 * in chunks through a fixed buffer; failures are handled as by WriteHtml. */
void WriteHtmlText(const char* text, uint32_t length);

/* The same for a NUL-terminated document text. */
void WriteHtmlTextZ(const char* text);

/* MSG_WRITE_OUTPUT_FILE once a write or the close of the current page has failed, else 0.
 * Opening a page clears it. */
Status OutputWriteStatus(void);

#endif
