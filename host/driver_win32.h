// The scripted user of the real Windows dialogs: a thread of the host that plays a script
// against the dialogs the filter shows on the host's user-interface thread, as a person at
// the screen would: it waits for each dialog by its caption, clicks its buttons, presses keys
// through the dialog's own keyboard handling, reads the radio buttons and takes pictures.
//
// Script: one step a line; blank lines and lines starting with '#' are skipped.
//   wait CAPTION          wait (10 s at most) for a dialog with this caption; it becomes the
//                         current dialog
//   click ID              click the current dialog's button ID (BM_CLICK)
//   command ID            send the current dialog the command of control ID (WM_COMMAND), as a
//                         button would; reaches buttons that are hidden
//   key escape|enter      press the key on the control that has the focus
//   expect-check ID 0|1   the button's check state (BM_GETCHECK) is as given
//   expect-open           the current dialog is still open and visible
//   expect-gone           the current dialog closes (10 s at most)
//   shot FILE             save a picture of the current dialog as a 24-bit BMP
//   sleep MS              pause
// Every step that reads the dialogs first waits until the user-interface thread has handled
// everything the driver sent before, so no step races the dialog's own handling.
#pragma once

#include <string>
#include <vector>

namespace host {

// Reads the script; false with "SCRIPT:LINE: why" when a line is not a step.
bool LoadDriverScript(const std::string& path, std::vector<std::string>& steps, std::string& error);

// Starts the driver on the given steps. Call it on the user-interface thread, just before the
// export: the driver watches that thread's message loop.
bool StartDriver(const std::vector<std::string>& steps, std::string& error);

// Waits for the driver to finish its script and returns what went wrong (empty: every step
// passed). When a step fails while a dialog is open, the dialog cannot be closed by anything
// else, so the driver reports the step and ends the host with kExitDialogError.
std::vector<std::string> FinishDriver();

}  // namespace host
