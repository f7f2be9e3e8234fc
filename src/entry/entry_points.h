/* The filter's entry points: what the client calls (ExportView), what the loader calls
 * (DllMain). On 32-bit Windows they are stdcall and the export list (tabulor.def) exports
 * ExportView and XViewDlgProc undecorated; elsewhere they have C names and are visible. */
#ifndef TABULOR_ENTRY_POINTS_H
#define TABULOR_ENTRY_POINTS_H

#include <windows.h>

#include "notes_types.h"

#if defined(_WIN32)
#define FILTER_EXPORT
#else
#define FILTER_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Exports the view the host describes into fileName with ".html" appended, after the About
 * box and the options dialog. 0 when the user cancels or the export succeeds, otherwise the
 * run's status. */
FILTER_EXPORT Status WINAPI ExportView(void* view, uint16_t unused1, uint32_t module, uint32_t unused2, char* fileName);

/* Saves the instance handle, for every reason code, and accepts the load. */
FILTER_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

#ifdef __cplusplus
}
#endif

#endif
