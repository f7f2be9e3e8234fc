/* The page head, title row and end, piece by piece. */
#include "page_output.h"

#include "column_table.h"
#include "output_stream.h"
#include "page_pieces.h"

/* The head up to the title row, in page order. */
static const char* const PageHead[] = {
    PAGE_HTML_START, PAGE_AUTHOR,      PAGE_GENERATOR,    PAGE_TITLE, PAGE_BODY_START,
    PAGE_BANNER,     PAGE_TABLE_START, PAGE_TITLES_START, PAGE_ROW_START,
};

static const char* const PageEnd[] = {PAGE_TABLE_END, PAGE_BODY_END, PAGE_HTML_END};

static const char* const CellStart[] = {PAGE_CELL_OPEN, PAGE_CELL_TAG, PAGE_CELL_ALIGN, PAGE_CELL_CLOSE};

#define PIECE_COUNT(pieces) (sizeof(pieces) / sizeof((pieces)[0]))

static void WritePieces(const char* const* pieces, size_t count) {
    size_t i;
    for (i = 0; i < count; i++) {
        WriteHtml(pieces[i]);
    }
}

void WriteCellStart(void) {
    WritePieces(CellStart, PIECE_COUNT(CellStart));
}

void WritePageHeader(uint16_t count) {
    uint16_t c;
    if (count > COLUMN_TABLE_SLOTS) {
        count = COLUMN_TABLE_SLOTS;
    }
    WritePieces(PageHead, PIECE_COUNT(PageHead));
    for (c = 0; c < count; c++) {
        WriteCellStart();
        WriteHtml(PAGE_TITLE_FONT_START);
        WriteHtmlTextZ(ColumnTable.columns[c].title);
        WriteHtml(PAGE_TITLE_FONT_END);
        WriteHtml(PAGE_CELL_END);
    }
    WriteHtml(PAGE_ROW_END);
    WriteHtml(PAGE_TITLES_END);
}

void WritePageFooter(void) {
    WritePieces(PageEnd, PIECE_COUNT(PageEnd));
}
