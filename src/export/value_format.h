/* Turning a formula result into the text of its cell, under the column's number and time
 * formats. */
#ifndef TABULOR_VALUE_FORMAT_H
#define TABULOR_VALUE_FORMAT_H

#include "column_table.h"

/* A cell's text: length bytes at text. It points into the result itself (a text result) or
 * into TextBuffer, so it lasts while the result stays locked and TextBuffer is not reused. */
typedef struct CellText {
    const char* text;
    uint32_t length;
} CellText;

/* result: the locked result, its type word first; resultLength counts the type word, and
 * nothing beyond it is read. A nonzero status means the cell has no text and the export
 * stops: a conversion failed, MSG_MALFORMED_RESULT when the result is too short for what
 * its type word announces, or the page's write status when a text list or a list with
 * ranges outgrew TextBuffer and a write of its first part failed. Such a long text is never
 * cut: its first part is already on the page and the cell text is the rest. */
Status FormatResultValue(const uint8_t* result, uint32_t resultLength, const ColumnRecord* column, CellText* cell);

/* Joins the entries of a text list (its entry count first, listLength bytes in all) with ","
 * into TextBuffer, reaching the entries only through the core. The text ends at the first
 * NUL of an entry, but every entry is still read. A failed entry read returns its status
 * masked with 0x3FFF (unmasked when masking would leave 0 or one of the filter's own
 * statuses, 13184 to 13199); a list without its count is MSG_MALFORMED_RESULT. A join longer
 * than TextBuffer goes to the page as for FormatResultValue; TextBuffer then holds the rest. */
Status JoinTextList(const void* list, uint32_t listLength);

#endif
