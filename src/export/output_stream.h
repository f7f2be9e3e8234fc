/* The one output file of an export and WriteHtml, the only route by which text reaches it.
 * Every byte goes through one buffer of the filter's own, written to the file when it is full
 * and when the page is closed, so a piece of markup costs a copy, not a write. */
#ifndef TABULOR_OUTPUT_STREAM_H
#define TABULOR_OUTPUT_STREAM_H

#include <stdio.h>
#include "notes_types.h"

/* The bytes the page buffer holds before it goes to the file. */
#define PAGE_BUFFER_SIZE 65536u

/* The open page, or null when none is open (none yet, closed, or closed by a failed write). */
extern FILE* OutputStream;

/* Opens the page file in mode "w+" (created or truncated). False when it cannot be opened. */
int OpenOutputStream(const char* fileName);

/* Writes what the buffer still holds, flushes the C runtime's buffer and closes the page file
 * if it is still open; a failure of any of the three counts as a failed write. */
void CloseOutputStream(void);

/* WriteHtml and its family are the only route by which bytes reach the page. Each writes
 * into the page's own buffer, which goes to the file when it is full and when the page is
 * closed. Nothing happens with no stream open. A write of the buffer to the file that fails
 * closes the stream, so later writes are skipped, and is remembered (OutputWriteStatus). On
 * Windows a line feed reaches the file as a carriage return and a line feed. */

/* A NUL-terminated piece of markup or fixed text, as it stands. */
void WriteHtml(const char* text);

/* count bytes of markup or fixed text, as they stand. */
void WriteHtmlBytes(const char* bytes, uint32_t count);

/* A piece of markup written as a string literal, its length known when the filter is built. */
#define WriteHtmlPiece(literal) WriteHtmlBytes("" literal, static_cast<uint32_t>(sizeof(literal) - 1))

/* length bytes of document text (a title, a cell value), with the five characters that could
 * change the page's structure written as entities; NULs within the length are kept. */
void WriteHtmlText(const char* text, uint32_t length);

/* The same for a NUL-terminated document text. */
void WriteHtmlTextZ(const char* text);

/* MSG_WRITE_OUTPUT_FILE once a write or the close of the current page has failed, else 0.
 * Opening a page clears it. */
Status OutputWriteStatus(void);

#endif
