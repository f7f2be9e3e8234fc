/* The page around the data rows: the head and title row, the cell frame shared by title and
 * data cells, and the page end. */
#ifndef TABULOR_PAGE_OUTPUT_H
#define TABULOR_PAGE_OUTPUT_H

#include "notes_types.h"

/* The head, the banner and the title row for columns 0 to count - 1 of the column table. */
void WritePageHeader(uint16_t count);

/* "<", "td", " align='center'", ">": the start of every cell. */
void WriteCellStart(void);

void WritePageFooter(void);

#endif
