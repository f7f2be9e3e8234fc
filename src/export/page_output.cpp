/* The page head, title row and end. */
#include "page_output.h"

#include "column_table.h"
#include "output_stream.h"
#include "page_pieces.h"

// Writes the markup around the data rows; the header leaves the table open, so rows go between it
// and the footer.
void WritePageHeader(uint16_t count) {
    uint16_t c;
    WritePiece(PAGE_HEAD);
    for (c = 0; c < count; c++) {
        WritePiece(PAGE_TITLE_CELL_START);
        // Escaped, since a "<" in a title would otherwise start a tag.
        WriteEscapedTextZ(ColumnTable.columns[c].title);
        WritePiece(PAGE_TITLE_CELL_END);
    }
    WritePiece(PAGE_TITLE_ROW_END);
}

void WritePageFooter(void) {
    WritePiece(PAGE_END);
}
