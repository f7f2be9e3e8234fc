/* The one output file of an export and the only route by which text reaches it. Every byte
 * goes through one buffer of the filter's own, written to the file when it is full and when
 * the page is closed, so a piece of markup costs a copy, not a write. */
#ifndef TABULOR_OUTPUT_STREAM_H
#define TABULOR_OUTPUT_STREAM_H

#include <stdio.h>
#include <string.h>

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

/* Writes count bytes of markup or fixed text as they stand. Nothing happens with no stream
 * open. A write of the buffer to the file that fails closes the stream, so later writes are
 * skipped, and is remembered. */
void WriteRawBytes(const char* bytes, uint32_t count);

/* The page buffer and how much of it is used, for WritePiece; the page's own code keeps them
 * otherwise. Line feeds of the page become CR LF in the buffer when this is set (Windows). */
extern char PageBuffer[PAGE_BUFFER_SIZE];
extern uint32_t PageBufferUsed;
extern int TranslateLineFeeds;

/* Whether a piece of markup holds a line feed: decided when the filter is built. */
static constexpr int PieceHasLineFeed(const char* piece) {
    return *piece == '\0' ? 0 : *piece == '\n' ? 1 : PieceHasLineFeed(piece + 1);
}

/* A piece of markup given with its length: copied straight into the buffer when it fits and
 * needs no line end made, else written as WriteRawBytes writes (the same bytes and flushes
 * either way). Its length is known at compile time, so the copy is a few moves. */
static inline void WriteFixedPiece(const char* piece, uint32_t count, int hasLineFeed) {
    if (OutputStream != NULL && count <= PAGE_BUFFER_SIZE - PageBufferUsed && !(hasLineFeed && TranslateLineFeeds)) {
        memcpy(PageBuffer + PageBufferUsed, piece, count);
        PageBufferUsed += count;
        return;
    }
    WriteRawBytes(piece, count);
}

/* A piece of markup written as a string literal. */
#define WritePiece(literal) \
    WriteFixedPiece("" literal, static_cast<uint32_t>(sizeof(literal) - 1), PieceHasLineFeed("" literal))

/* Writes length bytes of document text (a title, a cell value) with the five characters
 * that could change the page's structure written as entities, straight into the buffer.
 * Failures are handled as by WriteRawBytes. */
void WriteEscapedText(const char* text, uint32_t length);

/* The same for a NUL-terminated document text. */
void WriteEscapedTextZ(const char* text);

/* MSG_WRITE_OUTPUT_FILE once a write or the close of the current page has failed, else 0.
 * Opening a page clears it. */
Status OutputWriteStatus(void);

#endif
