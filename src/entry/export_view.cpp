/* The client's call: the About box, then the options dialog, then the run, unless the user
 * cancelled. */
#include "entry_points.h"

#include "export/export_run.h"
#include "module_state.h"
#include "notes_api.h"
#include "resource.h"
#include "ui/dialogs.h"
#include "ui/report_message.h"

Status WINAPI ExportView(void* view, uint16_t unused1, uint32_t module, uint32_t unused2, char* fileName) {
    (void)unused1;
    (void)unused2;
    MessageRoutine = reinterpret_cast<MessageRoutineFn>(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE));

    /* Each dialog is owned by the window that has the focus as it opens; the results are
     * not needed: the About box only closes through OK, and the options dialog answers
     * through ExportConfirmed and ExportScope. */
    DialogBoxParamA(ModuleInstance, MAKEINTRESOURCEA(IDD_ABOUT), GetFocus(), XViewDlgProc, 0);

    ExportScope = EXPORT_SCOPE_ALL;
    ExportConfirmed = 1;
    DialogBoxParamA(ModuleInstance, MAKEINTRESOURCEA(IDD_EXPORT_OPTIONS), GetFocus(), ExportOptionsDlgProc, 0);
    if (ExportConfirmed == 0) {
        return 0;
    }
    return RunExport(view, module, fileName);
}
