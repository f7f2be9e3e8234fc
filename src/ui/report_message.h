/* Numbered messages: loaded from the filter's string table, shown through the host's routine. */
#ifndef TABULOR_REPORT_MESSAGE_H
#define TABULOR_REPORT_MESSAGE_H

#include "notes_types.h"

/* The host's routine, obtained from the core at the start of every export (null: none bound). */
extern MessageRoutineFn MessageRoutine;

void ReportMessage(uint32_t module, uint16_t number);

#endif
