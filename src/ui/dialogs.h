/* The dialog procedures of the About box (exported), the export options and help. Each one
 * acts on a command only when the whole first parameter equals the control's id, which is
 * what a button click sends. */
#ifndef TABULOR_DIALOGS_H
#define TABULOR_DIALOGS_H

#include <windows.h>

#include "entry/entry_points.h"

#ifdef __cplusplus
extern "C" {
#endif

/* About box (template 100): closes through OK only. */
FILTER_EXPORT INT_PTR CALLBACK XViewDlgProc(HWND dialog, UINT message, WPARAM first, LPARAM second);

/* Export options (template 1001): sets ExportScope from the radio buttons, ExportConfirmed
 * to 0 on Cancel, and opens help from its hidden Help button. */
INT_PTR CALLBACK ExportOptionsDlgProc(HWND dialog, UINT message, WPARAM first, LPARAM second);

/* Help (template 201): closes through its OK. */
INT_PTR CALLBACK HelpDlgProc(HWND dialog, UINT message, WPARAM first, LPARAM second);

#ifdef __cplusplus
}
#endif

#endif
