/* The library's copy of the view's columns: what each export needs from the host's column
 * descriptors, loaded at the start of the export and kept until the next one. */
#ifndef TABULOR_COLUMN_TABLE_H
#define TABULOR_COLUMN_TABLE_H

#include "notes_types.h"

#define COLUMN_TITLE_SIZE 128
#define COLUMN_ITEM_NAME_SIZE 128
#define COLUMN_FORMULA_SIZE 10128
#define COLUMN_TABLE_SLOTS 289

/* Each text field is NUL-terminated; an empty one means "none". */
typedef struct ColumnRecord {
    char title[COLUMN_TITLE_SIZE];
    char itemName[COLUMN_ITEM_NAME_SIZE];
    /* Decompiled formula source, or the decompile-failure text. */
    char formulaText[COLUMN_FORMULA_SIZE];
    NumberFormat numberFormat;
    TimeFormat timeFormat;
} ColumnRecord;

typedef struct ColumnTableData {
    ColumnRecord columns[COLUMN_TABLE_SLOTS];
    uint16_t count; /* set by the run from the view record before loading */
} ColumnTableData;

extern ColumnTableData ColumnTable;

/* The source a column gets when its compiled formula cannot be turned back into text. It
 * is not a formula, so compiling it for a row fails and stops the export there. */
extern const char DecompileFailureText[];

/* Fills records 0 to count - 1 from the host's descriptor array (one 48-byte descriptor per
 * column). Returns 0; MSG_LOCK_FAILED when the array, a title, item name, formula or
 * decompiled text cannot be locked (everything the loader holds is released first; for the
 * array, the diagnostic "pColDesc este NULL" goes to the output first); MSG_TOO_MANY_COLUMNS,
 * touching nothing, for a count beyond the table. */
Status LoadColumnTable(uint32_t descriptorArray, uint16_t count);

#endif
