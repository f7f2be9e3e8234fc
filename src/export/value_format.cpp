/* Formula results as cell text. Numbers and times are converted by the core under the
 * column's formats; lists and ranges are put together in TextBuffer. Multi-byte fields of a
 * result are little-endian and unaligned, so each 8-byte entry is copied out first. Nothing
 * is read beyond the result's length: a result too short for what its type word announces
 * is refused before anything is converted. */
#include "value_format.h"

#include <string.h>

#include "host_fields.h"
#include "notes_api.h"
#include "resource.h"
#include "text_buffer.h"

/* The most characters asked of one number or time conversion. */
#define NUMBER_TEXT_MAX 40
#define TIME_TEXT_MAX 80

#define ENTRY_SIZE 8
#define TYPE_WORD_SIZE 2
#define LIST_COUNT_SIZE 2
#define LIST_COUNTS_SIZE 4
#define TEXT_LIST_STATUS_MASK 0x3FFF

static const char UnknownTypeText[] = "TYPE_INVALID_OR_UNKNOWN";
/* Between the entries of a list and between ranges. */
static const char ListSeparator[] = ",";
static const char RangeBoundsSeparator[] = "-";

#define FIXED_LENGTH(text) (static_cast<uint32_t>(sizeof(text) - 1))

/* Appends a converted text at *position, its length clamped to the maximum asked for. */
static Status AppendConverted(uint32_t* position, const char* text, uint16_t length, uint16_t max) {
    return AppendText(position, text, length > max ? max : length);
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
    if (status != 0) {
        return status;
    }
    return AppendConverted(position, text, length, NUMBER_TEXT_MAX);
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
    if (status != 0) {
        return status;
    }
    return AppendConverted(position, text, length, TIME_TEXT_MAX);
}

typedef Status (*AppendEntryFn)(uint32_t* position, const ColumnRecord* column, const uint8_t* at, int upperBound);

/* How a list with ranges is written. Number and time lists differ in the separator before
 * the ranges, in when it is written, and in the format of a range's upper bound. */
typedef struct RangeListStyle {
    AppendEntryFn appendEntry;
    const char* rangesSeparator;
    uint32_t rangesSeparatorLength;
    int separatorNeedsEntries; /* 1: only when there are entries too; 0: whenever there are ranges */
} RangeListStyle;

static const char NumberRangesSeparator[] = "; ";
static const char TimeRangesSeparator[] = " ; ";
static const RangeListStyle NumberListStyle = {AppendNumber, NumberRangesSeparator, FIXED_LENGTH(NumberRangesSeparator),
                                               1};
static const RangeListStyle TimeListStyle = {AppendTime, TimeRangesSeparator, FIXED_LENGTH(TimeRangesSeparator), 0};

/* L entries joined by ",", the separator, then R ranges "lower-upper" joined by ",". The
 * value must hold its two counts and every entry and range they announce. */
static Status FormatRangeList(const uint8_t* value, uint32_t valueLength, const ColumnRecord* column,
                              const RangeListStyle* style, uint32_t* position) {
    uint32_t listCount;
    uint32_t rangeCount;
    const uint8_t* entries;
    const uint8_t* ranges;
    uint32_t i;
    Status status;
    if (valueLength < LIST_COUNTS_SIZE) {
        return MSG_MALFORMED_RESULT;
    }
    listCount = ReadField16(value);
    rangeCount = ReadField16(value + 2);
    if (valueLength - LIST_COUNTS_SIZE < (listCount + 2 * rangeCount) * ENTRY_SIZE) {
        return MSG_MALFORMED_RESULT;
    }
    entries = value + LIST_COUNTS_SIZE;
    ranges = entries + listCount * ENTRY_SIZE;
    for (i = 0; i < listCount; i++) {
        if (i > 0 && (status = AppendText(position, ListSeparator, FIXED_LENGTH(ListSeparator))) != 0) {
            return status;
        }
        status = style->appendEntry(position, column, entries + i * ENTRY_SIZE, 0);
        if (status != 0) {
            return status;
        }
    }
    if (rangeCount != 0 && (listCount != 0 || !style->separatorNeedsEntries)) {
        status = AppendText(position, style->rangesSeparator, style->rangesSeparatorLength);
        if (status != 0) {
            return status;
        }
    }
    for (i = 0; i < rangeCount; i++) {
        const uint8_t* range = ranges + i * 2 * ENTRY_SIZE;
        if (i > 0 && (status = AppendText(position, ListSeparator, FIXED_LENGTH(ListSeparator))) != 0) {
            return status;
        }
        status = style->appendEntry(position, column, range, 0);
        if (status == 0) {
            status = AppendText(position, RangeBoundsSeparator, FIXED_LENGTH(RangeBoundsSeparator));
        }
        if (status == 0) {
            status = style->appendEntry(position, column, range + ENTRY_SIZE, 1);
        }
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

/* The statuses kept for the filter's own failures, its message numbers; a core's lie outside. */
#define OWN_STATUS_FIRST MSG_OPEN_OUTPUT_FILE
#define OWN_STATUS_LAST 13199

/* A failed entry read loses the status's two top bits, unless nothing would be left of it or
 * what is left would read as one of the filter's own statuses (a failed write, say): a core's
 * failure is never turned into success nor into a failure of the filter's. */
static Status ListEntryStatus(Status status) {
    Status masked = static_cast<Status>(status & TEXT_LIST_STATUS_MASK);
    if (masked == 0 || (masked >= OWN_STATUS_FIRST && masked <= OWN_STATUS_LAST)) {
        return status;
    }
    return masked;
}

Status JoinTextList(const void* list, uint32_t listLength) {
    uint32_t count;
    uint32_t position = 0;
    int ended = 0; /* an entry held a NUL: the text ends there */
    uint32_t i;
    TextBuffer[0] = '\0';
    if (listLength < LIST_COUNT_SIZE) {
        return MSG_MALFORMED_RESULT;
    }
    count = ReadField16(static_cast<const uint8_t*>(list));
    /* Beyond its count the list's layout is the core's own: its entries are reached only
     * through the core, which hands back each one's text and length. */
    /* Every entry is read and checked, also those after the text ended.
     * Deliberate: by index, in order, from the locked result, which stays locked until the
     * cell's text is written. */
    for (i = 0; i < count; i++) {
        char* text = NULL;
        uint16_t length = 0;
        const void* nul;
        Status status = TextListEntry(list, 0, static_cast<uint16_t>(i), &text, &length);
        if (status != 0) {
            return ListEntryStatus(status);
        }
        if (ended) {
            continue;
        }
        if (text == NULL) {
            length = 0;
        }
        nul = length != 0 ? memchr(text, '\0', length) : NULL;
        if (nul != NULL) {
            length = static_cast<uint16_t>(static_cast<const char*>(nul) - text);
            ended = 1;
        }
        status = AppendText(&position, text, length);
        if (status == 0 && !ended) {
            status = AppendText(&position, ListSeparator, FIXED_LENGTH(ListSeparator));
        }
        if (status != 0) {
            return status;
        }
    }
    /* The final "," is still in the buffer: only bytes that do not fit send it to the page. */
    if (count != 0 && !ended) {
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
    const uint8_t* value;
    uint32_t valueLength;
    uint32_t position = 0;
    Status status = 0;
    cell->text = "";
    cell->length = 0;
    if (resultLength < TYPE_WORD_SIZE) {
        return MSG_MALFORMED_RESULT;
    }
    value = result + TYPE_WORD_SIZE;
    valueLength = resultLength - TYPE_WORD_SIZE;
    switch (ReadField16(result)) {
        case TYPE_TEXT: {
            /* Written whole, whatever its length, straight from the result. */
            const void* nul = memchr(value, '\0', valueLength);
            cell->text = reinterpret_cast<const char*>(value);
            cell->length = nul == NULL ? valueLength : static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - value);
            return 0;
        }
        case TYPE_TEXT_LIST:
            status = JoinTextList(value, valueLength);
            if (status != 0) {
                return status;
            }
            cell->text = TextBuffer;
            cell->length = static_cast<uint32_t>(strlen(TextBuffer));
            return 0;
        case TYPE_NUMBER:
            status = valueLength < ENTRY_SIZE ? MSG_MALFORMED_RESULT : AppendNumber(&position, column, value, 0);
            break;
        case TYPE_TIME:
            status = valueLength < ENTRY_SIZE ? MSG_MALFORMED_RESULT : AppendTime(&position, column, value, 0);
            break;
        case TYPE_NUMBER_RANGE:
            status = FormatRangeList(value, valueLength, column, &NumberListStyle, &position);
            break;
        case TYPE_TIME_RANGE: status = FormatRangeList(value, valueLength, column, &TimeListStyle, &position); break;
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
