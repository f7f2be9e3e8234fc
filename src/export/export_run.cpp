/* One export: the host's view record checked, the page file opened, the columns loaded, the
 * notes gathered (every document of the view, or the user's selection), one row per note, and
 * the page finished. Nothing the run obtained outlives it. */
#include "export_run.h"

#include <string.h>

#include "column_table.h"
#include "host_fields.h"
#include "note_row.h"
#include "notes_api.h"
#include "output_stream.h"
#include "page_output.h"
#include "page_pieces.h"
#include "ui/report_message.h"
#include "resource.h"

uint16_t ExportScope = EXPORT_SCOPE_ALL;

/* The fields of the host's view record that the run reads. */
#define VIEW_DATABASE 8
#define VIEW_COLLECTION 38
#define VIEW_SELECTION 50
#define VIEW_COLUMN_COUNT 64
#define VIEW_COLUMN_ARRAY 66

/* A collection read: move one entry on from the position, then return up to 65,535 note IDs. */
#define COLLECTION_POSITION_SIZE 132
#define NAVIGATE_NEXT 1
#define READ_SKIP_COUNT 1
#define READ_RETURN_COUNT 65535
#define READ_NOTE_IDS 1
#define SIGNAL_MORE_TO_DO 0x20
#define ID_TABLE_ALIGNMENT 4

static uint8_t CollectionPosition[COLLECTION_POSITION_SIZE];

/* Inserts every ID of one read's buffer into the run's table; the buffer is freed here. A
 * count above the one asked for does not describe the buffer, which holds at most that many:
 * the read is refused before the buffer is looked at. */
static Status InsertReadIds(uint32_t buffer, uint32_t returned, uint32_t table, uint32_t module) {
    const uint8_t* ids;
    uint32_t i;
    if (returned > READ_RETURN_COUNT) {
        OSFreeHandle(buffer);
        ReportMessage(module, MSG_MALFORMED_RESULT);
        return MSG_MALFORMED_RESULT;
    }
    ids = static_cast<const uint8_t*>(OSLockHandle(buffer));
    if (ids == NULL) {
        OSFreeHandle(buffer);
        ReportMessage(module, MSG_LOCK_FAILED);
        return MSG_LOCK_FAILED;
    }
    for (i = 0; i < returned; i++) {
        int32_t inserted = 0;
        /* Deliberate: one insert per ID as the read returned it; the table keeps its own
         * order, so the rows follow the scan, not the view. */
        Status status = IdTableInsert(table, ReadField32(ids + i * sizeof(NoteId)), &inserted);
        if (status != 0) {
            OSUnlockHandle(buffer);
            OSFreeHandle(buffer);
            return status;
        }
    }
    OSUnlockHandle(buffer);
    OSFreeHandle(buffer);
    return 0;
}

/* Reads the whole view collection, in as many reads as it takes, into the table. */
static Status GatherViewNotes(uint16_t collection, uint32_t table, uint32_t module) {
    uint16_t signals;
    memset(CollectionPosition, 0, sizeof(CollectionPosition));
    do {
        uint32_t buffer = 0;
        uint32_t returned = 0;
        Status status;
        signals = 0;
        status = CollectionReadEntries(collection, CollectionPosition, NAVIGATE_NEXT, READ_SKIP_COUNT, NAVIGATE_NEXT,
                                       READ_RETURN_COUNT, READ_NOTE_IDS, &buffer, NULL, NULL, &returned, &signals);
        if (status != 0) {
            /* A failed read that still handed over a buffer leaves it to us. */
            if (buffer != 0) {
                OSFreeHandle(buffer);
            }
            return status;
        }
        if (buffer != 0) {
            status = InsertReadIds(buffer, returned, table, module);
            if (status != 0) {
                return status;
            }
        }
    } while (signals & SIGNAL_MORE_TO_DO);
    return 0;
}

/* One row per scanned ID, skipping the entries that are not documents. A row that fails
 * after a write of the page already failed reports the write failure, the earlier one. */
static Status WriteRows(uint32_t table, uint32_t database, uint32_t module) {
    NoteId id = 0;
    int32_t first = 1;
    while (IdTableScan(table, first, &id)) {
        Status status;
        first = 0;
        if (id & NOTEID_NOT_A_DOCUMENT) {
            continue;
        }
        status = WriteNoteRow(database, id, module);
        if (OutputWriteStatus() != 0) {
            return OutputWriteStatus();
        }
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

/* Everything after the page was started: the rows and the page end. */
static Status WritePageBody(const uint8_t* view, uint32_t module) {
    uint32_t database = ReadField32(view + VIEW_DATABASE);
    uint32_t table = ReadField32(view + VIEW_SELECTION);
    uint32_t createdTable = 0;
    Status status;
    if (ExportScope == EXPORT_SCOPE_ALL) {
        status = IdTableCreate(ID_TABLE_ALIGNMENT, &createdTable);
        if (status != 0) {
            return status;
        }
        status = GatherViewNotes(ReadField16(view + VIEW_COLLECTION), createdTable, module);
        if (status == 0) {
            status = WriteRows(createdTable, database, module);
        }
        IdTableDestroy(createdTable);
    } else {
        status = WriteRows(table, database, module);
    }
    if (status != 0) {
        return status;
    }
    WritePageFooter();
    return 0;
}

/* The checks of the host's record, made before the file is touched. */
static Status CheckViewRecord(const uint8_t* view, uint32_t module) {
    Status status = 0;
    if (ReadField32(view + VIEW_SELECTION) == 0) {
        status = MSG_NO_SELECTION_LIST;
    } else if (ReadField32(view + VIEW_DATABASE) == 0) {
        status = MSG_NULL_DATABASE;
    } else if (ReadField16(view + VIEW_COLUMN_COUNT) > COLUMN_TABLE_SLOTS) {
        status = MSG_TOO_MANY_COLUMNS;
    }
    if (status != 0) {
        ReportMessage(module, status);
    }
    return status;
}

Status RunExport(const void* viewRecord, uint32_t module, char* fileName) {
    const uint8_t* view = static_cast<const uint8_t*>(viewRecord);
    uint16_t count;
    Status status;

    strcat(fileName, PAGE_FILE_SUFFIX);
    status = CheckViewRecord(view, module);
    if (status != 0) {
        return status;
    }
    if (!OpenOutputStream(fileName)) {
        ReportMessage(module, MSG_OPEN_OUTPUT_FILE);
        return MSG_OPEN_OUTPUT_FILE;
    }
    count = ReadField16(view + VIEW_COLUMN_COUNT);
    ColumnTable.count = count;
    status = LoadColumnTable(ReadField32(view + VIEW_COLUMN_ARRAY), count);
    if (status != 0) {
        ReportMessage(module, status);
    } else {
        WritePageHeader(count);
        status = OutputWriteStatus();
        if (status == 0) {
            status = WritePageBody(view, module);
        }
    }
    /* Whatever was written stays in the file. A failed write or close that came before any
     * other failure is the run's result. */
    CloseOutputStream();
    if (status == 0 && OutputWriteStatus() != 0) {
        status = OutputWriteStatus();
    }
    if (status == MSG_WRITE_OUTPUT_FILE) {
        ReportMessage(module, MSG_WRITE_OUTPUT_FILE);
    }
    return status;
}
