/* Loading the column table from the host's column descriptors. The descriptors and every
 * handle in them belong to the host: the loader locks and unlocks them and frees only the
 * decompiled texts it obtained itself. */
#include "column_table.h"

#include <string.h>

#include "host_fields.h"
#include "notes_api.h"
#include "output_stream.h"
#include "page_pieces.h"
#include "resource.h"

ColumnTableData ColumnTable;

const char DecompileFailureText[] = "Unable to decompile formula.\n";

/* The 48-byte descriptor, little-endian and unaligned. */
#define COLDESC_SIZE 48
#define COLDESC_FLAGS 0
#define COLDESC_TITLE_LENGTH 4
#define COLDESC_TITLE_HANDLE 6
#define COLDESC_ITEM_LENGTH 10
#define COLDESC_ITEM_HANDLE 12
#define COLDESC_FORMULA_LENGTH 16
#define COLDESC_FORMULA_HANDLE 18
#define COLDESC_NUMBER_FORMAT 34
#define COLDESC_TIME_FORMAT 38

/* Descriptor flag: the column shows numbers fixed, without decimals, with separators. */
#define COLDESC_FIXED_NUMBERS 0x100u
static const NumberFormat FixedNumberOverride = {{0, 1, 1, 0}};

/* Length of a NUL-terminated text, reading no further than limit bytes. */
static size_t BoundedLength(const char* text, size_t limit) {
    const void* nul = memchr(text, '\0', limit);
    return nul == NULL ? limit : static_cast<size_t>(static_cast<const char*>(nul) - text);
}

/* Copies the text behind a host handle into a field. A text too long for the field is cut
 * at the field's end, or, with dropTooLong, left out entirely. */
static Status CopyHostText(uint16_t length, uint32_t handle, char* field, size_t fieldSize, int dropTooLong) {
    const char* text;
    size_t copied;
    field[0] = '\0';
    if (length == 0) {
        return 0;
    }
    text = static_cast<const char*>(OSLockHandle(handle));
    if (text == NULL) {
        return MSG_LOCK_FAILED;
    }
    copied = BoundedLength(text, fieldSize);
    if (copied == fieldSize) {
        copied = dropTooLong ? 0 : fieldSize - 1;
    }
    memcpy(field, text, copied);
    field[copied] = '\0';
    OSUnlockHandle(handle);
    return 0;
}

/* The source text of a compiled formula. A formula that cannot be decompiled, or whose
 * source does not fit the field, gets the decompile-failure text. */
static Status LoadFormulaText(uint16_t length, uint32_t handle, ColumnRecord* record) {
    const void* compiled;
    uint32_t textHandle = 0;
    uint16_t textLength = 0;
    const char* text;
    record->formulaText[0] = '\0';
    if (length == 0) {
        return 0;
    }
    compiled = OSLockHandle(handle);
    if (compiled == NULL) {
        return MSG_LOCK_FAILED;
    }
    /* Deliberate: the cells compile this decompiled text, never the host's compiled block:
     * the table keeps text, and the host's blocks are only borrowed for the load. */
    if (FormulaDecompile(compiled, 0, &textHandle, &textLength) != 0) {
        strcpy(record->formulaText, DecompileFailureText);
        OSUnlockHandle(handle);
        return 0;
    }
    text = static_cast<const char*>(OSLockHandle(textHandle));
    if (text == NULL) {
        OSFreeHandle(textHandle);
        OSUnlockHandle(handle);
        return MSG_LOCK_FAILED;
    }
    if (textLength < COLUMN_FORMULA_SIZE) {
        memcpy(record->formulaText, text, textLength);
        record->formulaText[textLength] = '\0';
    } else {
        strcpy(record->formulaText, DecompileFailureText);
    }
    OSUnlockHandle(textHandle);
    OSFreeHandle(textHandle);
    OSUnlockHandle(handle);
    return 0;
}

static Status LoadColumn(const uint8_t* descriptor, ColumnRecord* record) {
    Status status;
    status = CopyHostText(ReadField16(descriptor + COLDESC_TITLE_LENGTH),
                          ReadField32(descriptor + COLDESC_TITLE_HANDLE), record->title, sizeof(record->title), 0);
    if (status != 0) {
        return status;
    }
    /* A cut item name could match another item, so a name that does not fit is no name. */
    status = CopyHostText(ReadField16(descriptor + COLDESC_ITEM_LENGTH), ReadField32(descriptor + COLDESC_ITEM_HANDLE),
                          record->itemName, sizeof(record->itemName), 1);
    if (status != 0) {
        return status;
    }
    status = LoadFormulaText(ReadField16(descriptor + COLDESC_FORMULA_LENGTH),
                             ReadField32(descriptor + COLDESC_FORMULA_HANDLE), record);
    if (status != 0) {
        return status;
    }
    if (ReadField32(descriptor + COLDESC_FLAGS) & COLDESC_FIXED_NUMBERS) {
        record->numberFormat = FixedNumberOverride;
    } else {
        memcpy(&record->numberFormat, descriptor + COLDESC_NUMBER_FORMAT, sizeof(record->numberFormat));
    }
    memcpy(&record->timeFormat, descriptor + COLDESC_TIME_FORMAT, sizeof(record->timeFormat));
    return 0;
}

Status LoadColumnTable(uint32_t descriptorArray, uint16_t count) {
    const uint8_t* descriptors;
    uint16_t i;
    Status status = 0;
    if (count > COLUMN_TABLE_SLOTS) {
        return MSG_TOO_MANY_COLUMNS;
    }
    descriptors = static_cast<const uint8_t*>(OSLockHandle(descriptorArray));
    if (descriptors == NULL) {
        /* The diagnostic a caller may look for comes before the page, which is not started.
         * Without the columns there is nothing to export; a view without columns needs
         * nothing of the array, and its page is written as ever. */
        WriteHtmlPiece(PAGE_NO_DESCRIPTORS);
        if (count != 0) {
            status = MSG_LOCK_FAILED;
        }
    } else {
        for (i = 0; i < count && status == 0; i++) {
            status = LoadColumn(descriptors + static_cast<size_t>(i) * COLDESC_SIZE, &ColumnTable.columns[i]);
        }
    }
    /* Deliberate: unlocked even when the lock yielded null: every lock of the array is
     * paired with an unlock, whatever it gave. */
    OSUnlockHandle(descriptorArray);
    return status;
}
