// The modal dialog manager: DialogBoxParamA makes the template's windows, sends
// WM_INITDIALOG, plays the user's steps as Windows turns clicks and keys into commands,
// and returns the result EndDialog gave. The user, the log and the run's error live here.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <new>
#include <set>

#include "emu_state.h"
#include "win32emu/resources.h"
#include "win32emu/scripted_user.h"

namespace win32emu {
namespace {

using detail::IsButton;
using detail::IsCheckable;
using detail::IsPushButton;
using detail::IsRadioButton;
using detail::IsVisible;

// Dialogs opened from dialogs deeper than this are a runaway procedure, not a user.
constexpr int kMaxNesting = 16;

// Folds class names to upper case so that KnownClass compares them without regard to case. Each
// char passes through unsigned char because std::toupper is undefined for negative values other
// than EOF, and a plain char can be negative for bytes from 0x80 up.
std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The single simulated user and all that a run remembers. The host-side functions set script,
// source, observer and policy; ShowDialog, Run and Abandon act on them and write the outcome back.
// Reset assigns a default-built User, so the initializer of a field is also its value at the start
// of a run.
struct User {
    std::deque<DialogScript> script;
    AnswerSource source;
    std::vector<Event> log;
    std::function<void(const Event&, HWND)> observer;
    std::string error;  // the first error of the run
    // Set together with error at the first failure, and cleared by SetScript and Reset. Under
    // FailDialog, ShowDialog refuses further dialogs while it is set.
    bool failed = false;
    AbandonPolicy policy = AbandonPolicy::Terminate;
    HWND host = nullptr;
    std::set<std::string> classes;  // registered beyond the built-in ones, upper case
    int nesting = 0;
    bool outOfMemory = false;  // a dialog failed for want of memory
};

User& TheUser() {
    static User user;
    return user;
}

// Stores the event first and then shows the observer the stored entry, so LogText called from the
// observer already includes it. The reference points into the log vector and holds only until the
// log next grows. The window is null when no dialog was made, as Fail passes it.
void Record(Event event, HWND dialog) {
    User& user = TheUser();
    user.log.push_back(std::move(event));
    if (user.observer) {
        user.observer(user.log.back(), dialog);
    }
}

// The wording of a step in the log and in messages: a click on control 5 reads "click 5".
// PlayClick and PlayStep spell out the same words for clicks, Enter and Escape, so a change here
// has to be made there too.
std::string Describe(const Step& step) {
    switch (step.kind) {
        case Step::Kind::Click: return "click " + std::to_string(step.control);
        case Step::Kind::Enter: return "Enter";
        case Step::Kind::Escape: return "Escape";
        case Step::Kind::Command: return "command " + std::to_string(step.first);
    }
    return "?";
}

// Both lists are held in upper case, the built-in one as written and the registered one by
// RegisterControlClass, so only the argument needs folding. The "Button" that a template's class
// atom decodes to thus matches BUTTON.
bool KnownClass(const std::string& name) {
    static const char* const kBuiltIn[] = {"BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX", "SCROLLBAR"};
    std::string upper = Upper(name);
    for (const char* builtIn : kBuiltIn) {
        if (upper == builtIn) {
            return true;
        }
    }
    return TheUser().classes.count(upper) != 0;
}

// Ends the run for a dialog the user cannot go on with. Under Terminate this does not return.
void Abandon(HWND dialog, const std::string& why) {
    User& user = TheUser();
    Event event;
    event.kind = EventKind::Error;
    // There is no window yet when the nesting limit is hit, and id 0 then stands in the event.
    event.dialog = dialog != nullptr && dialog->dialogTemplate != nullptr ? dialog->dialogTemplate->id : 0;
    event.text = why;
    Record(event, dialog);
    // Only the first reason is kept. When a nested dialog is abandoned, the dialogs around it are
    // abandoned after it with a message of their own, which must not replace the cause.
    if (!user.failed) {
        user.failed = true;
        user.error = why;
    }
    if (user.policy == AbandonPolicy::Terminate) {
        // The log is printed here because _Exit runs no destructors and no atexit handlers, so
        // nothing later could report it. The explicit flush is needed since _Exit need not flush
        // streams.
        std::fprintf(stderr, "win32emu: %s\nwin32emu: what the dialogs did:\n%s", why.c_str(), LogText().c_str());
        std::fflush(stderr);
        std::_Exit(kAbandonedDialogExitCode);
    }
}

// Refuses a dialog before any of its windows exists: the last error is set, the reason logged, and
// -1 handed back for the program to deal with. Unlike Abandon it leaves failed alone, so a refused
// dialog does not by itself fail the run.
INT_PTR Fail(uint16_t id, DWORD error, const std::string& why) {
    detail::SetError(error);
    Event event;
    event.kind = EventKind::DialogFailed;
    event.dialog = id;
    event.text = why;
    Record(event, nullptr);
    return -1;
}

// Turns a decoded template into window objects. The window keeps the template's address, not a
// copy, so the template must outlive it; the module cache provides for that. Children stay in
// template order, and FirstTabStop, EnterTarget and ChildById all return the first match in that
// order.
HWND MakeDialog(const Win32EmuDialogTemplate& dialog, HWND owner, DLGPROC procedure) {
    HWND window = detail::NewWindow(HWND__::Role::Dialog);
    window->className = "#32770";
    window->text = dialog.caption != nullptr ? dialog.caption : "";
    window->style = dialog.style & ~static_cast<uint32_t>(WS_VISIBLE);  // shown after WM_INITDIALOG
    window->exStyle = dialog.exStyle;
    window->owner = owner;
    window->dialogTemplate = &dialog;
    window->procedure = procedure;
    for (uint16_t i = 0; i < dialog.controlCount; ++i) {
        const Win32EmuControlTemplate& control = dialog.controls[i];
        HWND child = detail::NewWindow(HWND__::Role::Control);
        child->className = control.className;
        child->id = control.id;
        child->text = control.text != nullptr ? control.text : "";
        child->style = control.style;
        child->exStyle = control.exStyle;
        child->parent = window;
        window->children.push_back(child);
    }
    return window;
}

// Judged on the control's own styles: the dialog itself is not shown until after
// WM_INITDIALOG.
bool CanTakeFocus(HWND control) {
    return (control->style & WS_VISIBLE) != 0 && (control->style & WS_DISABLED) == 0;
}

// The control a dialog offers the focus to: its first visible, enabled tab stop.
HWND FirstTabStop(HWND dialog) {
    for (HWND child : dialog->children) {
        if ((child->style & WS_TABSTOP) != 0 && CanTakeFocus(child)) {
            return child;
        }
    }
    return nullptr;
}

// One step up is enough because controls hang directly below their dialog. A dialog opened from
// this one has an owner but no parent, so focus inside it counts as outside.
bool InDialog(HWND window, HWND dialog) {
    return window != nullptr && (window == dialog || window->parent == dialog);
}

// The command Enter sends: the focused push button's, else the default push button's,
// else IDOK.
int EnterTarget(HWND dialog) {
    HWND focus = detail::Focus();
    // The parent test matters because the focus may be in another window, whose button must not
    // answer for this dialog.
    if (focus != nullptr && focus->parent == dialog && IsPushButton(focus)) {
        return focus->id;
    }
    for (HWND child : dialog->children) {
        if (IsButton(child) && detail::ButtonKind(child) == BS_DEFPUSHBUTTON) {
            return child->id;
        }
    }
    return IDOK;
}

// With a repeated id, such as the -1 of controls without one, only the first control can be
// reached. Null is an ordinary answer: PlayClick reports it, while Enter and Escape send it on as
// an lParam of 0.
HWND ChildById(HWND dialog, int id) {
    for (HWND child : dialog->children) {
        if (child->id == id) {
            return child;
        }
    }
    return nullptr;
}

// The procedure runs before the event is recorded, so whatever a nested dialog logs comes ahead of
// the command that opened it. Using the window after the call relies on EndDialog only marking it:
// the windows go later, in Close.
void SendCommandTo(HWND dialog, WPARAM first, LPARAM second, const std::string& step) {
    INT_PTR handled = dialog->procedure(dialog, WM_COMMAND, first, second);
    Event event;
    event.kind = EventKind::Command;
    event.dialog = dialog->dialogTemplate->id;
    event.first = first;
    event.second = second;
    event.handled = handled;
    event.step = step;
    Record(event, dialog);
}

// The id goes in the low word and the notification in the high word. BN_CLICKED is 0, so control 5
// gives plain 5, while an id of -1 is cut to its low 16 bits and gives 65535.
WPARAM ClickedCommand(int id) {
    return MAKEWPARAM(id, BN_CLICKED);
}

// A click as Windows handles it: the control takes the focus, an automatic button changes
// its state, and a button tells its dialog with BN_CLICKED. Returns false for a click no
// user can make.
bool PlayClick(HWND dialog, int id, std::string& why) {
    HWND control = ChildById(dialog, id);
    if (control == nullptr) {
        why = "the dialog has no control " + std::to_string(id) + " to click";
        return false;
    }
    if (!IsVisible(control)) {
        why = "control " + std::to_string(id) + " is not visible: a user cannot click it";
        return false;
    }
    if ((control->style & WS_DISABLED) != 0) {
        why = "control " + std::to_string(id) + " is disabled: a user cannot click it";
        return false;
    }
    LPARAM source = reinterpret_cast<LPARAM>(control);
    std::string step = "click " + std::to_string(id);
    if (IsButton(control)) {
        UINT kind = detail::ButtonKind(control);
        if (kind == BS_GROUPBOX) {
            return true;  // a frame: nothing happens
        }
        // Focus and check state are both updated before WM_COMMAND is sent, because a procedure
        // may ask for either while handling the click.
        detail::SetFocusTo(control);
        if (kind == BS_AUTORADIOBUTTON) {
            // Only the radio buttons of the group change: with 10 checked, a click on 11 clears 10
            // and checks 11, and a check box in the same group keeps its state. Buttons of the
            // kinds that are not automatic skip all three branches, leaving their state to the
            // procedure.
            for (HWND member : detail::GroupOf(control)) {
                if (IsRadioButton(member)) {
                    member->checkState = member == control ? BST_CHECKED : BST_UNCHECKED;
                }
            }
        } else if (kind == BS_AUTOCHECKBOX) {
            control->checkState = control->checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        } else if (kind == BS_AUTO3STATE) {
            // Steps from unchecked (0) to checked (1) to indeterminate (2) and back to 0.
            control->checkState = (control->checkState + 1) % 3;
        }
        SendCommandTo(dialog, ClickedCommand(id), source, step);
        return true;
    }
    std::string upper = Upper(control->className);
    if (upper == "STATIC") {
        // Without SS_NOTIFY the click still counts as played but sends nothing. In neither case
        // does a static take the focus.
        if ((control->style & SS_NOTIFY) != 0) {
            SendCommandTo(dialog, MAKEWPARAM(id, STN_CLICKED), source, step);
        }
        return true;
    }
    detail::SetFocusTo(control);  // edits and other controls take the focus
    return true;
}

bool PlayStep(HWND dialog, const Step& step, std::string& why) {
    switch (step.kind) {
        case Step::Kind::Click: return PlayClick(dialog, step.control, why);
        case Step::Kind::Enter: {
            int id = EnterTarget(dialog);
            SendCommandTo(dialog, ClickedCommand(id), reinterpret_cast<LPARAM>(ChildById(dialog, id)), "Enter");
            return true;
        }
        case Step::Kind::Escape:
            SendCommandTo(dialog, ClickedCommand(IDCANCEL), reinterpret_cast<LPARAM>(ChildById(dialog, IDCANCEL)),
                          "Escape");
            return true;
        case Step::Kind::Command: SendCommandTo(dialog, step.first, step.second, Describe(step)); return true;
    }
    return true;
}

std::vector<std::pair<int, UINT>> ButtonStates(HWND dialog) {
    std::vector<std::pair<int, UINT>> states;
    for (HWND child : dialog->children) {
        if (IsCheckable(child)) {
            states.emplace_back(child->id, child->checkState);
        }
    }
    return states;
}

// Counts a dialog as open for as long as ShowDialog is running it. The destructor takes the count
// back on each return and also when bad_alloc unwinds through. A copy would lower the count
// without having raised it, hence the deleted copy operations.
class Nesting {
public:
    Nesting() { ++TheUser().nesting; }
    ~Nesting() { --TheUser().nesting; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
};

// Ends the dialog's windows and gives the focus back to where it was before it opened.
INT_PTR Close(HWND dialog, HWND focusBefore, bool record) {
    // The result, the button states and the owner are all read before DestroyWindowTree, since the
    // window cannot be used after it.
    INT_PTR result = dialog->result;
    if (record) {
        Event event;
        event.kind = EventKind::DialogEnded;
        event.dialog = dialog->dialogTemplate->id;
        event.result = result;
        event.buttons = ButtonStates(dialog);
        Record(event, dialog);
    }
    // Asked before the windows go, because destroying them moves the focus away. No focus at all
    // counts as inside, so it is restored too; focus that the procedure moved to some other window
    // is left there.
    bool focusInside = InDialog(detail::Focus(), dialog) || detail::Focus() == nullptr;
    HWND owner = dialog->owner;
    detail::DestroyWindowTree(dialog);
    if (focusInside) {
        // Both candidates are checked again, as either window may have been destroyed while the
        // dialog was open.
        if (focusBefore != nullptr && detail::LiveWindow(focusBefore) != nullptr) {
            detail::SetFocusTo(focusBefore);
        } else if (owner != nullptr && detail::LiveWindow(owner) != nullptr) {
            detail::SetFocusTo(owner);
        } else {
            detail::SetFocusTo(nullptr);
        }
    }
    return result;
}

// Under Terminate the process ends inside Abandon, so the remaining lines serve the policy that
// lets the run go on. No DialogEnded is logged, the Error event taking its place, and the caller
// gets -1 even if EndDialog had set a result.
INT_PTR Abandoned(HWND dialog, HWND focusBefore, const std::string& why) {
    Abandon(dialog, why);
    Close(dialog, focusBefore, false);
    return -1;
}

// Plays the steps of one open dialog until it ends; -1 when the user leaves it open.
INT_PTR Run(HWND dialog, HWND focusBefore) {
    User& user = TheUser();
    uint16_t id = dialog->dialogTemplate->id;
    std::optional<DialogScript> entry;
    if (!user.script.empty()) {
        if (user.script.front().dialog != id) {
            return Abandoned(dialog, focusBefore,
                             "dialog " + std::to_string(id) + " opened, but the script's next steps are for dialog " +
                                 std::to_string(user.script.front().dialog));
        }
        entry = std::move(user.script.front());
        user.script.pop_front();
    }
    size_t next = 0;
    int played = 0;
    while (!dialog->ended) {
        std::optional<Step> step;
        if (entry) {
            if (next < entry->steps.size()) {
                step = entry->steps[next++];
            }
        } else if (user.source) {
            step = user.source(OpenDialog{dialog, dialog->dialogTemplate, played});
        }
        if (!step) {
            return Abandoned(dialog, focusBefore,
                             "dialog " + std::to_string(id) + " (\"" + dialog->text +
                                 "\") was left open: the user gave no step to close it");
        }
        std::string why;
        if (!PlayStep(dialog, *step, why)) {
            return Abandoned(dialog, focusBefore, "dialog " + std::to_string(id) + ": " + why);
        }
        ++played;
        if (user.failed && !dialog->ended) {  // a dialog opened by the step was abandoned
            return Abandoned(dialog, focusBefore, "dialog " + std::to_string(id) + " ends with the dialog it opened");
        }
    }
    if (entry && next < entry->steps.size()) {
        Event event;
        event.kind = EventKind::ScriptUnused;
        event.dialog = id;
        event.text = std::to_string(entry->steps.size() - next) + " step(s) left when dialog " + std::to_string(id) +
                     " ended, starting with " + Describe(entry->steps[next]);
        Record(event, dialog);
        if (!user.failed) {
            user.failed = true;
            user.error = event.text;
        }
    }
    return Close(dialog, focusBefore, true);
}

}  // namespace

// ---- host-side API ----

void SetScript(std::vector<DialogScript> script) {
    // Replaces what is left of an earlier script and clears the failure. The log, the answer
    // source, the policy and outOfMemory stay as they are until Reset.
    User& user = TheUser();
    user.script.assign(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end()));
    user.failed = false;
    user.error.clear();
}

// An entry leaves the queue when its dialog starts to play, so steps left inside one are not
// counted here; they show up as a ScriptUnused event.
std::size_t UnusedScriptEntries() {
    return TheUser().script.size();
}

void SetAnswerSource(AnswerSource source) {
    TheUser().source = std::move(source);
}

const std::vector<Event>& Log() {
    return TheUser().log;
}

std::string LogText() {
    std::string text;
    for (const Event& e : TheUser().log) {
        std::string line = "dialog " + std::to_string(e.dialog) + ": ";
        switch (e.kind) {
            case EventKind::DialogShown:
                line += "shown \"" + e.caption + "\"" + (e.ownerIsHost ? " over the host window" : "");
                break;
            case EventKind::FocusAfterInit:
                line += e.focusInDialog ? "focus on control " + std::to_string(e.control) : "focus outside the dialog";
                break;
            case EventKind::Command:
                line += e.step + " -> WM_COMMAND " + std::to_string(e.first) + ", handled " + std::to_string(e.handled);
                break;
            case EventKind::DialogEnded:
                line += "ended with " + std::to_string(e.result);
                for (const auto& [id, state] : e.buttons) {
                    line += ", " + std::to_string(id) + (state == BST_CHECKED ? " checked" : " unchecked");
                }
                break;
            case EventKind::DialogFailed: line += "could not be shown: " + e.text; break;
            case EventKind::Error: line += "ERROR: " + e.text; break;
            case EventKind::ScriptUnused: line += "ERROR: " + e.text; break;
        }
        text += line + "\n";
    }
    return text;
}

void SetObserver(std::function<void(const Event&, HWND)> observer) {
    TheUser().observer = std::move(observer);
}

bool RunFailed() {
    return TheUser().failed;
}

bool RanOutOfMemory() {
    return TheUser().outOfMemory;
}

std::string RunError() {
    return TheUser().error;
}

void SetAbandonPolicy(AbandonPolicy policy) {
    TheUser().policy = policy;
}

HWND CreateHostWindow(const std::string& caption) {
    User& user = TheUser();
    // There is one host window at a time. ShowDialog compares owners with this pointer to fill
    // ownerIsHost, so handles from an earlier call no longer match.
    if (user.host != nullptr) {
        detail::DestroyWindowTree(user.host);
    }
    user.host = detail::NewWindow(HWND__::Role::Host);
    user.host->className = "TabulorHost";
    user.host->text = caption;
    user.host->style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    detail::SetFocusTo(user.host);
    return user.host;
}

void RegisterControlClass(const std::string& className) {
    TheUser().classes.insert(Upper(className));
}

void Reset() {
    // The windows are destroyed first; replacing the User then drops the host pointer, which by
    // that time names a destroyed window. Script, log, observer, policy and registered classes go
    // with it.
    detail::DestroyAllWindows();
    TheUser() = User{};
    detail::SetError(ERROR_SUCCESS);
}

uint16_t DialogTemplateId(HWND dialog) {
    // The handle must prove alive before role is read, so the order of the two tests matters.
    if (detail::LiveWindow(dialog) == nullptr || dialog->role != HWND__::Role::Dialog) {
        return 0;
    }
    return dialog->dialogTemplate->id;
}

uint32_t WindowStyle(HWND window) {
    return detail::LiveWindow(window) == nullptr ? 0 : window->style;
}

}  // namespace win32emu

using namespace win32emu;

extern "C" {

namespace {

INT_PTR ShowDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    User& user = TheUser();
    // A numbered name is the number itself stored in the pointer: MAKEINTRESOURCE(101) has the
    // value 101, which the cast below recovers. Anything larger is a real string, so it can be
    // printed.
    if (!IS_INTRESOURCE(templateName)) {
        return Fail(0, ERROR_RESOURCE_NAME_NOT_FOUND,
                    std::string("template \"") + templateName + "\": only numbered templates exist here");
    }
    auto id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(templateName));
    if (user.failed && user.policy == AbandonPolicy::FailDialog) {
        return Fail(id, ERROR_INVALID_PARAMETER, "the run has already failed: " + user.error);
    }
    if (user.outOfMemory) {  // the user's script is out of step with the dialogs now
        return Fail(id, ERROR_NOT_ENOUGH_MEMORY, "an earlier dialog failed for want of memory");
    }
    if (dialogProc == nullptr) {
        return Fail(id, ERROR_INVALID_PARAMETER, "no dialog procedure");
    }
    if (owner != nullptr && detail::LiveWindow(owner) == nullptr) {
        return Fail(id, ERROR_INVALID_WINDOW_HANDLE, "the owner window does not exist");
    }
    const Win32EmuDialogTemplate* dialog = FindDialog(instance, id);
    if (dialog == nullptr) {
        // Separates a resource file that was refused from a template that is not there. The text
        // is also empty for a module that carries no resource file, which then gets the second
        // message.
        std::string refused = ModuleResourceError(instance);
        if (!refused.empty()) {
            return Fail(id, ERROR_RESOURCE_DATA_NOT_FOUND, refused);
        }
        return Fail(id, ERROR_RESOURCE_NAME_NOT_FOUND, "the module has no dialog template " + std::to_string(id));
    }
    // Every class is checked before MakeDialog, so one unknown class refuses the whole dialog and
    // leaves no windows behind.
    for (uint16_t i = 0; i < dialog->controlCount; ++i) {
        if (!KnownClass(dialog->controls[i].className)) {
            return Fail(id, ERROR_CANNOT_FIND_WND_CLASS,
                        std::string("window class \"") + dialog->controls[i].className + "\" is not registered");
        }
    }
    // With 16 dialogs open, the next one is given up here. This goes through Abandon rather than
    // Fail, so the run is marked as failed and the procedure cannot simply try again.
    if (user.nesting >= kMaxNesting) {
        Abandon(nullptr, "dialogs nested " + std::to_string(kMaxNesting) + " deep: a procedure keeps opening them");
        return -1;
    }
    Nesting nesting;

    // A child window cannot own a dialog: its top-level window does.
    HWND topOwner = detail::TopLevel(owner);
    // Must be read before the procedure runs, because WM_INITDIALOG may move the focus; Close uses
    // it to put the focus back.
    HWND focusBefore = detail::Focus();
    HWND window = MakeDialog(*dialog, topOwner, dialogProc);

    Event shown;
    shown.kind = EventKind::DialogShown;
    shown.dialog = id;
    shown.caption = window->text;
    shown.owner = topOwner;
    shown.ownerIsHost = topOwner != nullptr && topOwner == user.host;
    Record(shown, window);

    // Returning nonzero asks the dialog manager to put the focus on the offered control;
    // otherwise the procedure has placed it, and if it placed it nowhere in the dialog the
    // dialog's activation gives it to the first tab stop.
    HWND offered = FirstTabStop(window);
    INT_PTR setDefault = dialogProc(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(offered), initParam);
    // The window may have been destroyed during WM_INITDIALOG. Nothing is left to close then, and
    // the lines below would use a dead window.
    if (detail::LiveWindow(window) == nullptr) {
        return -1;
    }
    if (setDefault != 0 && offered != nullptr) {
        detail::SetFocusTo(offered);
    } else if (!InDialog(detail::Focus(), window)) {
        detail::SetFocusTo(offered != nullptr ? offered : window);
    }
    // Set only after WM_INITDIALOG; PlayClick depends on it, since IsVisible also looks at the
    // control's dialog.
    window->style |= WS_VISIBLE;

    Event focus;
    focus.kind = EventKind::FocusAfterInit;
    focus.dialog = id;
    focus.focusInDialog = InDialog(detail::Focus(), window);
    // Control 0 means that the focus is on the dialog itself or outside it.
    focus.control = focus.focusInDialog && detail::Focus() != window ? detail::Focus()->id : 0;
    Record(focus, window);

    // A procedure may call EndDialog during WM_INITDIALOG. Such a dialog plays no step and takes
    // no script entry.
    if (window->ended) {
        return Close(window, focusBefore, true);
    }
    return Run(window, focusBefore);
}

}  // namespace

// Its caller is C and cannot catch: memory that runs out while a dialog is shown fails the
// dialog (-1, as Windows does), and the run remembers why.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam) {
    try {
        return ShowDialog(instance, templateName, owner, dialogProc, initParam);
    } catch (const std::bad_alloc&) {
        // Unwinding has already lowered the nesting count. From here on ShowDialog refuses dialogs
        // because of this flag, until Reset.
        TheUser().outOfMemory = true;
        detail::SetError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    if (detail::LiveWindow(dialog) == nullptr) {
        return FALSE;
    }
    if (dialog->role != HWND__::Role::Dialog) {
        detail::SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only marks the dialog: the window lives on until the procedure returns and Run or ShowDialog
    // sees the mark and calls Close. A second call before then replaces the result.
    dialog->ended = true;
    dialog->result = result;
    return TRUE;
}

}  // extern "C"
