// Host side of the headless dialog manager: the user who answers the dialogs, and what
// happened while they were open.
//
// DialogBoxParamA creates the template's windows, sends WM_INITDIALOG, then plays the
// user's steps one by one (a click, Enter, Escape, or a raw command) until the dialog
// procedure calls EndDialog. The steps come from a script set beforehand, one entry per
// dialog in the order the dialogs open (a dialog opened from another one's step takes the
// next entry), or from an answer source that is asked for each step.
//
// A dialog the user leaves open (the script has no entry or no more steps for it, the
// answer source gives none, or a step cannot be done by a user) is an error of the run:
// it is recorded, and then the run ends as the abandon policy says. It is never taken as
// an answer of the user, and it never waits.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win32emu/resource_directory.h"

namespace win32emu {

// ---- the user's steps ----

struct Step {
    enum class Kind {
        Click,    // a mouse click on a visible control, as Windows handles it
        Enter,    // the Enter key: the focused push button's command, else the default button's
        Escape,   // the Escape key: a command for control 2 (IDCANCEL)
        Command,  // WM_COMMAND with these parameters, as another program could send it
    };
    Kind kind = Kind::Enter;
    int control = 0;   // Click
    WPARAM first = 0;  // Command
    LPARAM second = 0;
};

inline Step Click(int control) {
    return Step{Step::Kind::Click, control, 0, 0};
}
inline Step PressEnter() {
    return Step{Step::Kind::Enter, 0, 0, 0};
}
inline Step PressEscape() {
    return Step{Step::Kind::Escape, 0, 0, 0};
}
inline Step SendCommand(WPARAM first, LPARAM second = 0) {
    return Step{Step::Kind::Command, 0, first, second};
}

// The steps for one dialog, named by its template id.
struct DialogScript {
    uint16_t dialog = 0;
    std::vector<Step> steps;
};

// Replaces the script. Entries are taken in the order dialogs open.
WINUSERAPI void SetScript(std::vector<DialogScript> script);
// Entries of the script no dialog has taken yet.
WINUSERAPI std::size_t UnusedScriptEntries();

// An open dialog, as an answer source sees it.
struct OpenDialog {
    HWND window = nullptr;
    const Win32EmuDialogTemplate* dialog = nullptr;  // the template it was made from
    int stepsPlayed = 0;                             // in this dialog so far
};
// Asked for each step of every dialog once the script has no entry for it; nothing means
// the user leaves the dialog open. Null removes the source.
using AnswerSource = std::function<std::optional<Step>(const OpenDialog& open)>;
WINUSERAPI void SetAnswerSource(AnswerSource source);

// ---- what happened ----

enum class EventKind {
    DialogShown,     // dialog, caption, owner
    FocusAfterInit,  // dialog, control (the focused control's id), focusInDialog
    Command,         // dialog, first, second, handled (the procedure's result), step
    DialogEnded,     // dialog, result, buttons (every radio button and check box)
    DialogFailed,    // dialog (0 when the name was not a number), text: why it could not be shown
    Error,           // dialog, text: a dialog left open or a step a user cannot do
    ScriptUnused,    // dialog, text: steps left when the dialog ended
};

struct Event {
    EventKind kind = EventKind::DialogShown;
    uint16_t dialog = 0;
    std::string caption;
    HWND owner = nullptr;  // the top-level window that owns the dialog (null: none)
    bool ownerIsHost = false;
    int control = 0;
    bool focusInDialog = false;
    WPARAM first = 0;
    LPARAM second = 0;
    INT_PTR handled = 0;
    INT_PTR result = 0;
    std::string step;  // Command: the step that caused it ("click 1020", "Enter", ...)
    std::vector<std::pair<int, UINT>> buttons;
    std::string text;
};

WINUSERAPI const std::vector<Event>& Log();
// The log, one line per event, for messages and failure reports.
WINUSERAPI std::string LogText();
// Called with every event as it is logged (null removes it), e.g. to draw the dialog.
WINUSERAPI void SetObserver(std::function<void(const Event& event, HWND dialog)> observer);

// An error of the run: a dialog left open, or a step a user cannot do.
WINUSERAPI bool RunFailed();
WINUSERAPI std::string RunError();
// A dialog failed (-1) because memory ran out while it was shown.
WINUSERAPI bool RanOutOfMemory();

// ---- how an abandoned dialog ends the run ----

enum class AbandonPolicy {
    // Report the error and the log on standard error and end the process with
    // kAbandonedDialogExitCode: the call that opened the dialog never returns.
    Terminate,
    // DialogBoxParamA returns -1 without ending the dialog through its procedure, and every
    // dialog opened afterwards in the run fails the same way until Reset or SetScript.
    FailDialog,
};
constexpr int kAbandonedDialogExitCode = 5;
WINUSERAPI void SetAbandonPolicy(AbandonPolicy policy);

// ---- the host's side of the desktop ----

// A top-level window of the host that has the keyboard focus while no dialog is open, and
// gets it back when a dialog it owns ends. Replaces any earlier host window.
WINUSERAPI HWND CreateHostWindow(const std::string& caption);

// Window classes the process has made available beyond the built-in Button, Static, Edit,
// ListBox, ComboBox and ScrollBar (the host loads the rich-edit control's, "RICHEDIT").
// A dialog naming an unknown class cannot be shown, as on Windows.
WINUSERAPI void RegisterControlClass(const std::string& className);

// Forgets the script, the answer source, the log, the error, the windows, the host window,
// the registered classes and the observer; the policy goes back to Terminate.
WINUSERAPI void Reset();

// ---- reading an open dialog (from an answer source or an observer) ----

// The template id a dialog window was made from; 0 for any other window.
WINUSERAPI uint16_t DialogTemplateId(HWND dialog);
// The styles a window has now (WS_VISIBLE once a dialog is shown).
WINUSERAPI uint32_t WindowStyle(HWND window);

}  // namespace win32emu
