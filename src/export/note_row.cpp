/* A data row: each cell from the note's item or the column's formula. Every block the row
 * obtains (compiled formula, computation, result) is released before the next cell, and the
 * note is closed on every return after it was opened. Calls marked "Deliberate:" follow the
 * export's own rules (nothing kept between notes, a presence lookup before the value):
 * keep them. */
#include "note_row.h"

#include <string.h>

#include "column_table.h"
#include "notes_api.h"
#include "output_stream.h"
#include "page_pieces.h"
#include "ui/report_message.h"
#include "resource.h"
#include "text_buffer.h"
#include "value_format.h"

/* Whether the note has the item: a lookup that finds it returns 0, anything else means the
 * note lacks it. */
static int NoteHasItem(uint32_t note, const char* name, uint16_t nameLength) {
    return ItemLookup(note, name, nameLength, NULL, NULL, NULL, NULL) == 0;
}

/* The item's value converted by the core, separated by ",", escaped into the cell. */
static Status WriteItemCell(uint32_t note, const char* name, uint16_t nameLength) {
    BlockId item;
    BlockId value;
    uint16_t type = 0;
    uint32_t valueLength = 0;
    uint16_t length;
    /* Deliberate: the value is looked up on its own, after the presence lookup that asked
     * only whether the note has the item. */
    Status status = ItemLookup(note, name, nameLength, &item, &type, &value, &valueLength);
    if (status != 0) {
        return status;
    }
    /* Cleared first, so a conversion that writes nothing leaves an empty cell. */
    TextBuffer[0] = '\0';
    /* A 16-bit length never passes the maximum asked for, so the buffer always holds it. */
    length = ItemValueToText(type, value, valueLength, TextBuffer, ITEM_TEXT_MAX, ',');
    TextBuffer[length] = '\0';
    WriteHtmlTextZ(TextBuffer);
    return 0;
}

/* Compiles the column's formula, evaluates it against the note and writes the formatted
 * result. Each step runs only when the one before it succeeded; whatever was obtained is
 * then given back on one path, and a failure of the filter's own is told last. */
static Status WriteFormulaCell(uint32_t note, const ColumnRecord* column, uint32_t module) {
    uint32_t formula = 0;
    uint16_t compiledLength = 0;
    uint16_t errorStatus = 0, errorLine = 0, errorColumn = 0, errorOffset = 0, errorLength = 0;
    const void* compiled;
    uint32_t computation = 0;
    int started = 0;
    uint32_t result = 0;
    uint32_t resultLength = 0;
    int evaluated = 0;
    const uint8_t* resultBytes = NULL;
    CellText cell;
    Status message = 0;
    Status status;

    /* Deliberate: compiled for every cell, not once per column: nothing is kept between
     * notes, and every block a cell obtains is released before the next cell. */
    status = FormulaCompile(NULL, 0, column->formulaText, static_cast<uint16_t>(strlen(column->formulaText)), &formula,
                            &compiledLength, &errorStatus, &errorLine, &errorColumn, &errorOffset, &errorLength);
    if (status != 0) {
        return status;
    }
    compiled = OSLockHandle(formula);
    if (compiled == NULL) {
        status = message = MSG_LOCK_FAILED;
    } else {
        /* Deliberate: the computation is started on the formula just locked, and the block
         * stays locked until the cell is done. */
        status = ComputeStart(0, compiled, &computation);
        started = status == 0;
    }
    if (started) {
        status = ComputeEvaluate(computation, note, &result, &resultLength, NULL, NULL, NULL);
        evaluated = status == 0;
    }
    if (evaluated) {
        resultBytes = static_cast<const uint8_t*>(OSLockHandle(result));
        if (resultBytes == NULL) {
            status = message = MSG_LOCK_FAILED;
        }
    }
    if (resultBytes != NULL) {
        status = FormatResultValue(resultBytes, resultLength, column, &cell);
        if (status == 0) {
            WriteHtmlText(cell.text, cell.length);
        } else if (status == MSG_MALFORMED_RESULT) {
            /* A failed conversion is the core's own status and a failed write is reported by
             * the run; a result that does not hold its value is told here. */
            message = MSG_MALFORMED_RESULT;
        }
    }
    /* Deliberate: the result, the formula, then the computation (not the reverse of
     * acquisition): each block is given back as soon as the cell no longer needs it, and
     * ending the computation comes last because its status is the cell's own. */
    if (resultBytes != NULL) {
        OSUnlockHandle(result);
    }
    if (evaluated) {
        OSFreeHandle(result);
    }
    if (compiled != NULL) {
        OSUnlockHandle(formula);
    }
    OSFreeHandle(formula);
    if (started) {
        Status ended = ComputeEnd(computation);
        if (status == 0) {
            status = ended;
        }
    }
    if (message != 0) {
        ReportMessage(module, message);
    }
    return status;
}

static Status WriteCell(uint32_t note, const ColumnRecord* column, uint32_t module) {
    Status status = 0;
    /* Measured once for both lookups. */
    const uint16_t nameLength = static_cast<uint16_t>(strlen(column->itemName));
    WriteHtmlPiece(PAGE_DATA_CELL_START);
    /* Once a write has failed no more Notes work is done for the row, so that no later
     * failure shows its message before the write's. */
    status = OutputWriteStatus();
    if (status != 0) {
        return status;
    }
    /* An empty item name never matches, so such a column goes on to its formula.
     * Deliberate: one presence lookup with four null outputs starts every cell, even with no
     * item name: the cell's source is decided by that lookup alone. */
    if (NoteHasItem(note, column->itemName, nameLength)) {
        status = WriteItemCell(note, column->itemName, nameLength);
    } else if (column->formulaText[0] != '\0') {
        status = WriteFormulaCell(note, column, module);
    }
    if (status != 0) {
        return status;
    }
    WriteHtmlPiece(PAGE_DATA_CELL_END);
    return 0;
}

Status WriteNoteRow(uint32_t database, NoteId noteId, uint32_t module) {
    uint32_t note = 0;
    uint16_t c;
    /* Deliberate: one open per row, closed before the next: nothing is kept between notes. */
    Status status = NoteOpen(database, noteId, 0, &note);
    if (status != 0) {
        ReportMessage(module, MSG_OPEN_NOTE);
        return status;
    }
    WriteHtmlPiece(PAGE_ROW_START);
    /* The run refused a count beyond the table's slots before it loaded the table. */
    for (c = 0; c < ColumnTable.count; c++) {
        /* Once a write has failed nothing more reaches the page: the row stops there, so
         * that no later failure is shown in place of the write's. */
        status = OutputWriteStatus();
        if (status == 0) {
            status = WriteCell(note, &ColumnTable.columns[c], module);
        }
        if (status != 0) {
            NoteClose(note); /* the earlier failure is the one returned */
            return status;
        }
    }
    WriteHtmlPiece(PAGE_ROW_END);
    if (OutputWriteStatus() != 0) {
        NoteClose(note);
        return OutputWriteStatus();
    }
    status = NoteClose(note);
    if (status != 0) {
        ReportMessage(module, MSG_CLOSE_NOTE);
        return status;
    }
    return 0;
}
