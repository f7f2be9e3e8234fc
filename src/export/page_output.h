/* The page around the data rows: the head and title row, and the page end. */
#ifndef TABULOR_PAGE_OUTPUT_H
#define TABULOR_PAGE_OUTPUT_H

#include "notes_types.h"

/* The head, the banner and the title row for columns 0 to count - 1 of the column table;
 * count is the one the table was loaded with, so it never passes COLUMN_TABLE_SLOTS. */
void WritePageHeader(uint16_t count);

void WritePageFooter(void);

#endif
