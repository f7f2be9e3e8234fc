// The user at the filter's real dialogs under Windows: a person at the screen, or the driver
// thread playing a script (the command line's answers, --drive SCRIPT, or Enter at each
// dialog). What the options dialog did is seen by hooks on the user-interface thread, which
// watch the commands its buttons send, since ExportView returns 0 for Cancel and success
// alike.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_caption_win32.h"
#include "driver_win32.h"
#include "exit_status.h"
#include "resource.h"
#include "user_answers.h"

namespace host {
namespace {

struct Watch {
    HHOOK creations = nullptr;  // the windows the thread creates
    HHOOK sent = nullptr;       // the messages sent on the thread, while the options dialog is up
    HHOOK posted = nullptr;     // the messages taken from the thread's queue, as long
    HWND options = nullptr;     // the options dialog, once shown
    bool optionsShown = false;
    bool confirmed = false;
    bool cancelled = false;
    bool driven = false;
    std::string failure;                     // the messages could not be watched
    ScopeAnswer scope = ScopeAnswer::Unset;  // as the command line gave it
};

Watch& Watched() {
    static Watch watch;
    return watch;
}

bool IsOptionsDialog(HWND window) {
    return GetDlgItem(window, IDC_ALL_DOCUMENTS) != nullptr && GetDlgItem(window, IDC_OPTIONS_CANCEL) != nullptr;
}

std::string CannotWatch() {
    return "cannot watch the dialogs (error " + std::to_string(GetLastError()) + ")";
}

void StopWatchingMessages(Watch& watch) {
    for (HHOOK* hook : {&watch.sent, &watch.posted}) {
        if (*hook != nullptr) {
            UnhookWindowsHookEx(*hook);
            *hook = nullptr;
        }
    }
}

// A command for the options dialog, whether sent (a click, a key through the dialog
// manager) or posted (a script's `command` step).
void SeeCommand(Watch& watch, HWND window, WPARAM command) {
    if (window == watch.options && watch.options != nullptr && !watch.confirmed && !watch.cancelled) {
        // A command is acted on only when the whole first parameter is the button's id.
        watch.confirmed = command == IDC_OPTIONS_OK;
        watch.cancelled = command == IDC_OPTIONS_CANCEL;
    }
}

// Nothing the dialog does after its OK or Cancel, or after it is gone, changes what was seen.
void StopWhenAnswered(Watch& watch) {
    if (watch.confirmed || watch.cancelled || (watch.optionsShown && watch.options == nullptr)) {
        StopWatchingMessages(watch);
    }
}

// Sees every message sent to a window of the user-interface thread before its procedure does.
LRESULT CALLBACK WatchSent(int code, WPARAM sentByOtherThread, LPARAM message) {
    LRESULT next = CallNextHookEx(nullptr, code, sentByOtherThread, message);  // first: the hook may go below
    if (code == HC_ACTION) {
        const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(message);
        Watch& watch = Watched();
        if (sent->message == WM_INITDIALOG && IsOptionsDialog(sent->hwnd)) {
            watch.options = sent->hwnd;
            watch.optionsShown = true;
        } else if (sent->message == WM_COMMAND) {
            SeeCommand(watch, sent->hwnd, sent->wParam);
        } else if (sent->message == WM_DESTROY && sent->hwnd == watch.options) {
            watch.options = nullptr;
        }
        StopWhenAnswered(watch);
    }
    return next;
}

// Sees every message the thread takes from its queue: a posted command reaches the dialog's
// procedure from there, not through the sent-message hook.
LRESULT CALLBACK WatchPosted(int code, WPARAM removal, LPARAM message) {
    LRESULT next = CallNextHookEx(nullptr, code, removal, message);
    if (code == HC_ACTION && removal == PM_REMOVE) {
        const MSG* posted = reinterpret_cast<const MSG*>(message);
        if (posted->message == WM_COMMAND) {
            Watch& watch = Watched();
            SeeCommand(watch, posted->hwnd, posted->wParam);
            StopWhenAnswered(watch);
        }
    }
    return next;
}

// Under Wine each message that passes a hook costs calls to its server, enough to slow the
// opening and closing of every dialog by tens of milliseconds: the messages are watched only
// from the creation of the "All documents" button, which comes before its dialog's
// WM_INITDIALOG, until the options dialog is answered or gone. Watching the creations costs
// a call per window.
LRESULT CALLBACK WatchCreations(int code, WPARAM window, LPARAM detail) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* made = reinterpret_cast<const CBT_CREATEWNDW*>(detail)->lpcs;
        Watch& watch = Watched();
        if ((made->style & WS_CHILD) != 0 && made->hMenu == reinterpret_cast<HMENU>(IDC_ALL_DOCUMENTS) &&
            watch.sent == nullptr) {
            watch.sent = SetWindowsHookExW(WH_CALLWNDPROC, WatchSent, nullptr, GetCurrentThreadId());
            watch.posted = SetWindowsHookExW(WH_GETMESSAGE, WatchPosted, nullptr, GetCurrentThreadId());
            if ((watch.sent == nullptr || watch.posted == nullptr) && watch.failure.empty()) {
                watch.failure = CannotWatch();
            }
        }
    }
    return CallNextHookEx(nullptr, code, window, detail);
}

// The first dialog of a process waits for the display and the font system to start, which
// take longer than the dialog itself: a thread of their own starts them meanwhile.
DWORD WINAPI ReadyDialogs(LPVOID) {
    if (HDC screen = GetDC(nullptr)) {
        HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
        if (font != nullptr) {
            HGDIOBJ before = SelectObject(screen, font);
            TEXTMETRICA metrics;
            GetTextMetricsA(screen, &metrics);
            SelectObject(screen, before);
            DeleteObject(font);
        }
        ReleaseDC(nullptr, screen);
    }
    LoadLibraryA("riched32.dll");  // stays loaded for MakeRichEditAvailable
    return 0;
}

HANDLE& Readying() {
    static HANDLE thread = nullptr;
    return thread;
}

// Without its driver, or without dialogs that can be shown, no one would answer the dialogs
// and the export would wait for ever.
[[noreturn]] void GiveUp(const std::string& why, int status) {
    std::fprintf(stderr, "tabulor-host: %s\n", why.c_str());
    std::exit(status);
}

void WaitForReadyDialogs() {
    if (Readying() != nullptr) {
        if (WaitForSingleObject(Readying(), kDefaultStepLimitMs) != WAIT_OBJECT_0) {
            GiveUp("the display and the dialog font did not get ready within " + std::to_string(kDefaultStepLimitMs) +
                       " ms: no dialog can be shown",
                   kExitDialogError);
        }
        CloseHandle(Readying());
        Readying() = nullptr;
    }
}

// The steps a user takes for the command line's answers, or Enter at each dialog. The
// dialogs are recognised by the captions their templates in the filter give them.
std::vector<std::string> StepsFor(const Options& options, AnswerMode mode, HMODULE module) {
    auto id = [](int number) { return std::to_string(number); };
    std::vector<std::string> steps = {"wait " + DialogTemplateCaption(module, IDD_ABOUT)};
    steps.push_back(mode == AnswerMode::PressEnter ? "key enter" : "click " + id(IDC_ABOUT_OK));
    steps.push_back("expect-gone");
    steps.push_back("wait " + DialogTemplateCaption(module, IDD_EXPORT_OPTIONS));
    if (mode == AnswerMode::PressEnter) {
        steps.push_back("key enter");
    } else if (options.cancel) {
        steps.push_back("click " + id(IDC_OPTIONS_CANCEL));
    } else {
        steps.push_back("click " +
                        id(options.scope == ScopeAnswer::Selected ? IDC_SELECTED_DOCUMENTS : IDC_ALL_DOCUMENTS));
        steps.push_back("click " + id(IDC_OPTIONS_OK));
    }
    steps.push_back("expect-gone");
    return steps;
}

}  // namespace

void StartReadyingDialogs() {
    if (Readying() == nullptr) {
        Readying() = CreateThread(nullptr, 0, &ReadyDialogs, nullptr, 0, nullptr);
    }
}

AnswerMode ChooseAnswerMode(const Options& options, bool inputIsTerminal) {
    if (!options.drive.empty() || options.cancel || options.scope != ScopeAnswer::Unset) {
        return AnswerMode::Scripted;
    }
    return inputIsTerminal ? AnswerMode::Interactive : AnswerMode::PressEnter;
}

// The client makes the rich-edit window class available to its filters before any of them
// runs: the help dialog's rich-edit control needs it, and the filter does not load it.
void MakeRichEditAvailable() {
    static HMODULE richEdit = nullptr;
    if (richEdit == nullptr) {
        richEdit = LoadLibraryA("riched32.dll");
    }
    if (richEdit == nullptr) {
        GiveUp("riched32.dll, the rich-edit control of the filter's help dialog, cannot be loaded (error " +
                   std::to_string(GetLastError()) + ")",
               kExitDialogError);
    }
}

void PrepareUser(const Options& options, AnswerMode mode, void* module) {
    WaitForReadyDialogs();
    MakeRichEditAvailable();
    Watch& watch = Watched();
    watch = Watch{};
    watch.scope = options.drive.empty() ? options.scope : ScopeAnswer::Unset;
    watch.creations = SetWindowsHookExW(WH_CBT, WatchCreations, nullptr, GetCurrentThreadId());
    if (watch.creations == nullptr) {
        GiveUp(CannotWatch(), kExitDialogError);
    }
    if (mode == AnswerMode::Interactive) {
        return;  // the person at the screen answers the dialogs
    }
    std::vector<std::string> steps;
    std::string error;
    if (!options.drive.empty()) {
        if (!LoadDriverScript(options.drive, steps, error)) {
            GiveUp(error, kExitUsage);
        }
    } else {
        steps = StepsFor(options, mode, static_cast<HMODULE>(module));
    }
    if (!StartDriver(steps, error)) {
        GiveUp(error, kExitDialogError);
    }
    watch.driven = true;
}

// The real dialogs are not watched that closely: the scope is known when the command line
// gave it.
ScopeAnswer ScopeChosen() {
    return Watched().scope;
}

DialogOutcome FinishUser() {
    Watch& watch = Watched();
    DialogOutcome outcome;
    if (watch.driven) {
        for (const std::string& problem : FinishDriver()) {
            outcome.problems.push_back(problem);
        }
    }
    if (watch.creations != nullptr) {
        UnhookWindowsHookEx(watch.creations);
    }
    StopWatchingMessages(watch);
    if (!watch.failure.empty()) {
        outcome.problems.push_back(watch.failure);
    }
    outcome.cancelled = watch.cancelled;
    outcome.optionsConfirmed = watch.confirmed;
    if (!watch.optionsShown && outcome.problems.empty()) {
        outcome.problems.push_back("the filter never showed its options dialog");
    }
    watch = Watch{};
    return outcome;
}

}  // namespace host
