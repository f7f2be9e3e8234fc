/* Help, reached from the options dialog's hidden Help button. Its rich-edit control stays
 * empty: the library puts no text into it. */
#include "dialogs.h"
#include "resource.h"

INT_PTR CALLBACK HelpDlgProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    (void)second;
    if (message == WM_INITDIALOG) {
        SetFocus(GetDlgItem(dialog, IDC_HELP_OK));
        return 0;
    }
    if (message == WM_COMMAND && first == IDC_HELP_OK) {
        EndDialog(dialog, IDC_HELP_OK);
        return 1;
    }
    return 0;
}
