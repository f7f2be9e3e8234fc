/* The About box, shown before every export. */
#include "dialogs.h"
#include "resource.h"

INT_PTR CALLBACK XViewDlgProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    (void)second;
    if (message == WM_INITDIALOG) {
        /* Returning 0 keeps the focus where it is put here. */
        SetFocus(GetDlgItem(dialog, IDC_ABOUT_OK));
        return 0;
    }
    if (message == WM_COMMAND && first == IDC_ABOUT_OK) {
        EndDialog(dialog, 1);
        return 1;
    }
    return 0;
}
