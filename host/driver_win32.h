// The scripted user of the real Windows dialogs: a thread of the host that plays a script
// against the dialogs the filter shows on the host's user-interface thread, as a person at
// the screen would: it waits for each dialog by its caption, clicks its buttons, presses keys
// through the dialog's own keyboard handling, reads the radio buttons and takes pictures.
// The script's steps, one a line, are listed in docs/windows.md ("Driver scripts").
//
// Every step that reads the dialogs first waits until the user-interface thread has handled
// everything the driver sent before, so no step races the dialog's own handling. Every step
// has a time limit (kDefaultStepLimitMs, or the script's "timeout MS"): a modal dialog that
// the script cannot answer ends the host with kExitDialogError and one line naming the
// dialog and the step, so the host never waits for ever.
#pragma once

#include <string>
#include <vector>

namespace host {

// How long a step may wait for its effect (a dialog to appear or close, its thread to take
// what was sent), and how long a dialog may stay open after the script's last step.
constexpr unsigned long kDefaultStepLimitMs = 30000;

// Reads the script; false with "SCRIPT:LINE: why" when a line is not a step.
bool LoadDriverScript(const std::string& path, std::vector<std::string>& steps, std::string& error);

// Starts the driver on the given steps. Call it on the user-interface thread, just before the
// export: the driver watches that thread's message loop.
bool StartDriver(const std::vector<std::string>& steps, std::string& error);

// Waits for the driver to finish its script and returns what went wrong (empty: every step
// passed). When a step fails while a dialog is open, or a dialog stays open that no step
// answers, the dialog cannot be closed by anything else: the driver reports it and ends the
// host with kExitDialogError before the export ends.
std::vector<std::string> FinishDriver();

}  // namespace host
