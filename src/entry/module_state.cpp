/* The module-wide state of the entry point. */
#include "module_state.h"

HINSTANCE ModuleInstance = NULL;

uint16_t ExportConfirmed = 1;
