/* The page head, title row and end. */
#include "page_output.h"

#include "column_table.h"
#include "output_stream.h"
#include "page_pieces.h"

void WritePageHeader(uint16_t count) {
    uint16_t c;
    WriteHtmlPiece(PAGE_HEAD);
    for (c = 0; c < count; c++) {
        WriteHtmlPiece(PAGE_TITLE_CELL_START);
        WriteHtmlTextZ(ColumnTable.columns[c].title);
        WriteHtmlPiece(PAGE_TITLE_CELL_END);
    }
    WriteHtmlPiece(PAGE_TITLE_ROW_END);
}

void WritePageFooter(void) {
    WriteHtmlPiece(PAGE_END);
}
