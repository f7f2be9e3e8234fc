// The host's exit statuses: what a script that runs the host can rely on.
#pragma once

namespace host {

enum ExitStatus : int {
    kExitSuccess = 0,       // the page was written
    kExitExportFailed = 1,  // the filter returned a status, or showed a message
    kExitUsage = 2,         // bad command line, or a description that does not load
    kExitFilterNotLoadable = 3,
    kExitCancelled = 4,      // the user pressed Cancel in the options dialog
    kExitDialogError = 5,    // a dialog was left open, or could not be shown
    kExitOutOfMemory = 6,    // memory ran out: loading the description, in the host, or in a
                             // Notes operation of the export
    kExitInterrupted = 130,  // Ctrl-C at a dialog, as a shell reports an interrupted program
};

}  // namespace host
