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

/* result: the locked result, its type word first; resultLength counts the type word. On a
 * nonzero status (a conversion failed) the cell has no text and the export stops. */
Status FormatResultValue(const uint8_t* result, uint32_t resultLength, const ColumnRecord* column, CellText* cell);

/* Joins the entries of a text list (its entry count first) with "," into TextBuffer. A failed
 * entry read returns its status masked with 0x3FFF. A join longer than TextBuffer stops at
 * the buffer's end. */
Status JoinTextList(const void* list);

#endif
