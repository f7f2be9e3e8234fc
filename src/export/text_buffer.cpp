/* The cell text buffer, and appending to it without ever cutting a text. */
#include "text_buffer.h"

#include <string.h>

#include "output_stream.h"

char TextBuffer[TEXT_BUFFER_CAPACITY + 1];

Status AppendText(uint32_t* position, const char* text, uint32_t count) {
    uint32_t at = *position;
    if (count == 0) {
        return 0;
    }
    /* Only bytes that do not fit send the buffer to the page, so the last byte appended is
     * always still in it (a text list drops its final separator there). */
    while (count > TEXT_BUFFER_CAPACITY - at) {
        uint32_t room = TEXT_BUFFER_CAPACITY - at;
        memcpy(TextBuffer + at, text, room);
        text += room;
        count -= room;
        WriteHtmlText(TextBuffer, TEXT_BUFFER_CAPACITY);
        at = 0;
        if (OutputWriteStatus() != 0) {
            *position = 0;
            return OutputWriteStatus();
        }
    }
    memcpy(TextBuffer + at, text, count);
    *position = at + count;
    return 0;
}
