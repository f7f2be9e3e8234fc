/* One export, from the host's view record to the finished page. */
#ifndef TABULOR_EXPORT_RUN_H
#define TABULOR_EXPORT_RUN_H

#include "notes_types.h"

#define EXPORT_SCOPE_ALL 0
#define EXPORT_SCOPE_SELECTED 1

/* All documents (0) or Selected documents (1): reset by the entry point before each export,
 * set by the options dialog, read by the run. */
extern uint16_t ExportScope;

/* view: the host's view record; module: the token of the module holding the messages;
 * fileName: writable, with room for the ".html" the run appends. */
Status RunExport(const void* view, uint32_t module, char* fileName);

#endif
