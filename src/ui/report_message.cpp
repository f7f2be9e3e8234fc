/* Numbered messages from the filter's own string table, shown through the host's routine. */
#include "report_message.h"

#include <string.h>

#include "notes_api.h"

MessageRoutineFn MessageRoutine = NULL;

#define MESSAGE_TEXT_MAX 255

/* The text of the message being shown. */
static char MessageBuffer[MESSAGE_TEXT_MAX + 1];

static const char LoadFailureText[] = "OSLoadString() ERROR\n";

void ReportMessage(uint32_t module, uint16_t number) {
    uint16_t length = OSLoadString(module, number, MessageBuffer, MESSAGE_TEXT_MAX);
    if (length == 0) {
        strcpy(MessageBuffer, LoadFailureText);
    } else {
        /* The text ends where the load says, so nothing of an earlier message shows. */
        if (length > MESSAGE_TEXT_MAX) {
            length = MESSAGE_TEXT_MAX;
        }
        MessageBuffer[length] = '\0';
    }
    if (MessageRoutine != NULL) {
        MessageRoutine(MessageBuffer, 0);
    }
}
