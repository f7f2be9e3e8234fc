/* The export options: All documents or Selected documents, OK or Cancel. The scope follows
 * the radio button clicked last, so it matches the checked one when OK is pressed. */
#include "dialogs.h"
#include "entry/module_state.h"
#include "export/export_run.h"
#include "resource.h"

INT_PTR CALLBACK ExportOptionsDlgProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    (void)second;
    if (message == WM_INITDIALOG) {
        CheckDlgButton(dialog, IDC_ALL_DOCUMENTS, BST_CHECKED);
        SetFocus(GetDlgItem(dialog, IDC_OPTIONS_OK));
        return 0;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    switch (first) {
        case IDC_ALL_DOCUMENTS: ExportScope = EXPORT_SCOPE_ALL; return 1;
        case IDC_SELECTED_DOCUMENTS: ExportScope = EXPORT_SCOPE_SELECTED; return 1;
        case IDC_OPTIONS_OK: EndDialog(dialog, IDC_OPTIONS_OK); return 1;
        case IDC_OPTIONS_CANCEL:
            ExportConfirmed = 0;
            EndDialog(dialog, IDC_OPTIONS_CANCEL);
            return 1;
        case IDC_OPTIONS_HELP:
            DialogBoxParamA(ModuleInstance, MAKEINTRESOURCEA(IDD_HELP), GetFocus(), HelpDlgProc, 0);
            return 1;
        default: return 0;
    }
}
