#include "text_buffer.h"

#include <string.h>

char TextBuffer[TEXT_BUFFER_CAPACITY + 1];

uint32_t AppendText(uint32_t position, const char* text, uint32_t count) {
    uint32_t room;
    if (position >= TEXT_BUFFER_CAPACITY) {
        return TEXT_BUFFER_CAPACITY;
    }
    room = TEXT_BUFFER_CAPACITY - position;
    if (count > room) {
        count = room;
    }
    memcpy(TextBuffer + position, text, count);
    return position + count;
}
