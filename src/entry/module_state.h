/* State of the filter module that outlives one call: the instance handle saved at load, and
 * whether the user confirmed the current export. */
#ifndef TABULOR_MODULE_STATE_H
#define TABULOR_MODULE_STATE_H

#include <windows.h>

#include "notes_types.h"

extern HINSTANCE ModuleInstance;

/* 1 once the options dialog opens; the Cancel button sets it to 0. */
extern uint16_t ExportConfirmed;

#endif
