// How the host's user answers the filter's dialogs, through the headless dialog layer: from
// the command line, interactively at the terminal, or as a user pressing Enter at each one.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace host {

enum class AnswerMode {
    Scripted,     // --scope or --cancel
    Interactive,  // a person at the terminal
    PressEnter,   // no answers and no terminal: Enter at each dialog
};

AnswerMode ChooseAnswerMode(const Options& options, bool inputIsTerminal);

// What the dialogs did during one ExportView call, as the dialog layer saw it.
struct DialogOutcome {
    bool cancelled = false;             // the options dialog ended through Cancel
    bool optionsConfirmed = false;      // the options dialog ended through OK
    std::vector<std::string> problems;  // dialogs left open, templates not found, ...
    bool outOfMemory = false;           // a dialog failed because memory ran out
};

// Starts readying what the platform's dialogs need the first time (under Windows: the
// display, the dialog font, the rich-edit control) while the description loads, as the
// client's own windows have it ready. PrepareUser waits until that is done.
void StartReadyingDialogs();

// Sets up the user for the next ExportView call with the filter module.
void PrepareUser(const Options& options, AnswerMode mode, void* module);

// The scope the options dialog ended with, once it has ended (Unset before, or when the
// platform's dialogs do not tell).
ScopeAnswer ScopeChosen();

// Ends the user and reports what the dialogs did.
DialogOutcome FinishUser();

}  // namespace host
