/* Formula results as cell text. Numbers and times are converted by the core under the
 * column's formats; lists and ranges are put together in TextBuffer. Multi-byte fields of a
 * result are little-endian and unaligned, so each 8-byte entry is copied out first. */
#include "value_format.h"

#include <string.h>

#include "host_fields.h"
#include "notes_api.h"
#include "text_buffer.h"

/* The most characters asked of one number or time conversion. */
#define NUMBER_TEXT_MAX 40
#define TIME_TEXT_MAX 80

#define ENTRY_SIZE 8
#define TYPE_WORD_SIZE 2
#define LIST_COUNTS_SIZE 4
#define TEXT_LIST_STATUS_MASK 0x3FFF

static const char UnknownTypeText[] = "TYPE_INVALID_OR_UNKNOWN";
/* Between the entries of a list and between ranges. */
static const char ListSeparator[] = ",";
static const char RangeBoundsSeparator[] = "-";

/* Appends a converted text at *position, its length clamped to the maximum asked for. */
static void AppendConverted(uint32_t* position, const char* text, uint16_t length, uint16_t max) {
    *position = AppendText(*position, text, length > max ? max : length);
}

/* Converts the 8-byte number at `at` under the column's format and appends its text. Both
 * bounds of a number range use the column's format. */
static Status AppendNumber(uint32_t* position, const ColumnRecord* column, const uint8_t* at, int upperBound) {
    char text[NUMBER_TEXT_MAX + 1];
    uint16_t length = 0;
    double number;
    Status status;
    (void)upperBound;
    memcpy(&number, at, sizeof(number));
    status = NumberToText(NULL, &column->numberFormat, &number, text, NUMBER_TEXT_MAX, &length);
    if (status == 0) {
        AppendConverted(position, text, length, NUMBER_TEXT_MAX);
    }
    return status;
}

/* Converts the 8-byte time at `at` and appends its text: the column's format, except for the
 * upper bound of a range, which gets the core's default format. */
static Status AppendTime(uint32_t* position, const ColumnRecord* column, const uint8_t* at, int upperBound) {
    char text[TIME_TEXT_MAX + 1];
    uint16_t length = 0;
    TimeDate time;
    Status status;
    memcpy(&time, at, sizeof(time));
    status = TimeToText(NULL, upperBound ? NULL : &column->timeFormat, &time, text, TIME_TEXT_MAX, &length);
    if (status == 0) {
        AppendConverted(position, text, length, TIME_TEXT_MAX);
    }
    return status;
}

static void AppendFixed(uint32_t* position, const char* text) {
    *position = AppendText(*position, text, static_cast<uint32_t>(strlen(text)));
}

static int BufferFull(uint32_t position) {
    return position >= TEXT_BUFFER_CAPACITY;
}

typedef Status (*AppendEntryFn)(uint32_t* position, const ColumnRecord* column, const uint8_t* at, int upperBound);

/* How a list with ranges is written. Number and time lists differ in the separator before
 * the ranges, in when it is written, and in the format of a range's upper bound. */
typedef struct RangeListStyle {
    AppendEntryFn appendEntry;
    const char* rangesSeparator;
    int separatorNeedsEntries; /* 1: only when there are entries too; 0: whenever there are ranges */
} RangeListStyle;

static const RangeListStyle NumberListStyle = {AppendNumber, "; ", 1};
static const RangeListStyle TimeListStyle = {AppendTime, " ; ", 0};

/* L entries joined by ",", the separator, then R ranges "lower-upper" joined by ",". The
 * appends stop at the end of TextBuffer. */
static Status FormatRangeList(const uint8_t* value, const ColumnRecord* column, const RangeListStyle* style,
                              uint32_t* position) {
    uint32_t listCount = ReadField16(value);
    uint32_t rangeCount = ReadField16(value + 2);
    const uint8_t* entries = value + LIST_COUNTS_SIZE;
    const uint8_t* ranges = entries + listCount * ENTRY_SIZE;
    uint32_t i;
    Status status;
    for (i = 0; i < listCount && !BufferFull(*position); i++) {
        if (i > 0) {
            AppendFixed(position, ListSeparator);
        }
        status = style->appendEntry(position, column, entries + i * ENTRY_SIZE, 0);
        if (status != 0) {
            return status;
        }
    }
    if (rangeCount != 0 && (listCount != 0 || !style->separatorNeedsEntries)) {
        AppendFixed(position, style->rangesSeparator);
    }
    for (i = 0; i < rangeCount && !BufferFull(*position); i++) {
        const uint8_t* range = ranges + i * 2 * ENTRY_SIZE;
        if (i > 0) {
            AppendFixed(position, ListSeparator);
        }
        status = style->appendEntry(position, column, range, 0);
        if (status != 0) {
            return status;
        }
        AppendFixed(position, RangeBoundsSeparator);
        status = style->appendEntry(position, column, range + ENTRY_SIZE, 1);
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

Status JoinTextList(const void* list) {
    uint32_t count = ReadField16(static_cast<const uint8_t*>(list));
    uint32_t position = 0;
    int endsWithSeparator = 0;
    uint32_t i;
    TextBuffer[0] = '\0';
    for (i = 0; i < count && !BufferFull(position); i++) {
        char* text = NULL;
        uint16_t length = 0;
        uint32_t before;
        Status status = TextListEntry(list, 0, static_cast<uint16_t>(i), &text, &length);
        if (status != 0) {
            return static_cast<Status>(status & TEXT_LIST_STATUS_MASK);
        }
        if (length != 0) {
            position = AppendText(position, text, length);
        }
        before = position;
        position = AppendText(position, ListSeparator, 1);
        endsWithSeparator = position > before;
    }
    if (endsWithSeparator) {
        position--;
    }
    TextBuffer[position] = '\0';
    return 0;
}

/* The cell text is TextBuffer up to position, terminated there. */
static void UseTextBuffer(uint32_t position, CellText* cell) {
    TextBuffer[position] = '\0';
    cell->text = TextBuffer;
    cell->length = position;
}

Status FormatResultValue(const uint8_t* result, uint32_t resultLength, const ColumnRecord* column, CellText* cell) {
    const uint8_t* value = result + TYPE_WORD_SIZE;
    uint32_t valueLength = resultLength > TYPE_WORD_SIZE ? resultLength - TYPE_WORD_SIZE : 0;
    uint32_t position = 0;
    Status status = 0;
    cell->text = "";
    cell->length = 0;
    switch (ReadField16(result)) {
        case TYPE_TEXT: {
            /* Written whole, whatever its length, straight from the result. */
            const void* nul = memchr(value, '\0', valueLength);
            cell->text = reinterpret_cast<const char*>(value);
            cell->length = nul == NULL ? valueLength : static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - value);
            return 0;
        }
        case TYPE_TEXT_LIST:
            status = JoinTextList(value);
            if (status != 0) {
                return status;
            }
            cell->text = TextBuffer;
            cell->length = static_cast<uint32_t>(strlen(TextBuffer));
            return 0;
        case TYPE_NUMBER:
            status = AppendNumber(&position, column, value, 0);
            break;
        case TYPE_TIME:
            status = AppendTime(&position, column, value, 0);
            break;
        case TYPE_NUMBER_RANGE:
            status = FormatRangeList(value, column, &NumberListStyle, &position);
            break;
        case TYPE_TIME_RANGE:
            status = FormatRangeList(value, column, &TimeListStyle, &position);
            break;
        default:
            cell->text = UnknownTypeText;
            cell->length = sizeof(UnknownTypeText) - 1;
            return 0;
    }
    if (status != 0) {
        return status;
    }
    UseTextBuffer(position, cell);
    return 0;
}
