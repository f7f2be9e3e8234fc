// The driver thread (see driver_win32.h). It acts only through what a user's input produces:
// posted clicks and key presses, which the dialog's own message loop and dialog manager
// handle on the user-interface thread. A second thread, the watch, sees to it that a modal
// dialog the driver does not answer ends the host instead of waiting for ever.
#include "driver_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exit_status.h"
#include "screenshot_win32.h"

namespace host {
namespace {

// Each dialog takes a few waits (shown, its messages handled, closed): polled every
// millisecond, a run spends a few milliseconds in them instead of about a hundred.
constexpr DWORD kPollMs = 1;
// A step blocked in a call to the dialogs' thread past its own limit is ended by the watch
// this much later; the watch looks every kWatchPollMs.
constexpr DWORD kStuckGraceMs = 5000;
constexpr DWORD kWatchPollMs = 20;

enum class Action { Wait, Click, Command, Key, ExpectCheck, ExpectOpen, ExpectGone, Shot, Sleep, Timeout };

struct Step {
    Action action = Action::Sleep;
    std::string text;  // caption, file name, or the line itself for reports
    int number = 0;    // control id, key code or milliseconds
    int state = 0;     // expected check state
    std::string line;
};

// Where the script stands, as the watch reads it.
struct Progress {
    bool playing = true;    // a step is running
    std::size_t step = 0;   // the running step, or the last one run
    DWORD stepStarted = 0;  // tick count
    DWORD stepLimitMs = kDefaultStepLimitMs;
    std::string failure;  // set when a step failed: "driver step N "...": why"
};

// Shared between the driver thread, the watch and the hook on the user-interface thread.
struct DriverState {
    DWORD uiThread = 0;
    HHOOK hook = nullptr;
    HANDLE thread = nullptr;
    HANDLE watch = nullptr;
    HANDLE finished = nullptr;  // set when the export is over: the watch stops
    std::vector<Step> steps;
    std::vector<std::string> problems;
    volatile LONG lastSeenSync = 0;
    LONG nextSync = 0;
    HWND current = nullptr;
    std::string shotPath;  // the picture asked for, and how taking it went
    bool shotSaved = false;
    std::string shotWhy;
    DWORD limitMs = kDefaultStepLimitMs;  // the driver thread's own copy
    Progress progress;                    // guarded by Lock()
};

DriverState& Driver() {
    static DriverState state;
    return state;
}

CRITICAL_SECTION& Lock() {
    static CRITICAL_SECTION lock = [] {
        CRITICAL_SECTION made;
        InitializeCriticalSection(&made);
        return made;
    }();
    return lock;
}

Progress ReadProgress() {
    EnterCriticalSection(&Lock());
    Progress copy = Driver().progress;
    LeaveCriticalSection(&Lock());
    return copy;
}

template <typename Change>
void UpdateProgress(Change change) {
    EnterCriticalSection(&Lock());
    change(Driver().progress);
    LeaveCriticalSection(&Lock());
}

// The time left of a step's limit, measured from the step's start.
class Deadline {
public:
    explicit Deadline(DWORD limitMs) : start_(GetTickCount()), limit_(limitMs) {}
    bool Passed() const { return GetTickCount() - start_ >= limit_; }
    DWORD RemainingMs() const { return Passed() ? 1 : limit_ - (GetTickCount() - start_); }
    DWORD LimitMs() const { return limit_; }

private:
    DWORD start_;
    DWORD limit_;
};

// Thread messages that mark a point in the user-interface thread's queue: a plain mark, and
// one at which that thread takes the picture the driver asked for.
constexpr WPARAM kSyncMark = 0x7AB0u;
constexpr WPARAM kShotMark = 0x7AB1u;

bool ParseNumber(const std::string& text, int& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < -32768 || value > 65535) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ParseStep(const std::string& line, Step& step, std::string& why) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::string rest;
    std::getline(words, rest);
    std::size_t first = rest.find_first_not_of(" \t");
    rest = first == std::string::npos ? "" : rest.substr(first);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) {
        rest.pop_back();
    }
    step = Step{};
    step.line = line;
    auto needNumber = [&](const std::string& text, int& out) {
        if (!ParseNumber(text, out)) {
            why = verb + " needs a number, not \"" + text + "\"";
            return false;
        }
        return true;
    };
    if (verb == "wait" || verb == "shot") {
        step.action = verb == "wait" ? Action::Wait : Action::Shot;
        step.text = rest;
        if (rest.empty()) {
            why = verb == "wait" ? "wait needs the dialog's caption" : "shot needs a file name";
            return false;
        }
        return true;
    }
    if (verb == "click" || verb == "command") {
        step.action = verb == "click" ? Action::Click : Action::Command;
        return needNumber(rest, step.number);
    }
    if (verb == "key") {
        step.action = Action::Key;
        if (rest == "escape") {
            step.number = VK_ESCAPE;
        } else if (rest == "enter") {
            step.number = VK_RETURN;
        } else {
            why = "key is \"escape\" or \"enter\", not \"" + rest + "\"";
            return false;
        }
        return true;
    }
    if (verb == "expect-check") {
        step.action = Action::ExpectCheck;
        std::istringstream parts(rest);
        std::string id, state, extra;
        parts >> id >> state >> extra;
        if (!needNumber(id, step.number) || !needNumber(state, step.state)) {
            return false;
        }
        if (!extra.empty() || step.state < 0 || step.state > 1) {
            why = "expect-check needs a control id and 0 or 1";
            return false;
        }
        return true;
    }
    if (verb == "expect-open" || verb == "expect-gone") {
        step.action = verb == "expect-open" ? Action::ExpectOpen : Action::ExpectGone;
        if (!rest.empty()) {
            why = verb + " takes nothing after it";
            return false;
        }
        return true;
    }
    if (verb == "sleep" || verb == "timeout") {
        step.action = verb == "sleep" ? Action::Sleep : Action::Timeout;
        if (!needNumber(rest, step.number)) {
            return false;
        }
        if (step.action == Action::Timeout && step.number <= 0) {
            why = "timeout needs a number of milliseconds above 0";
            return false;
        }
        return true;
    }
    why = "unknown step \"" + verb + "\"";
    return false;
}

// Runs on the user-interface thread for every message its loops take from the queue. When a
// sync mark arrives, everything posted before it has been taken and handled.
LRESULT CALLBACK WatchQueue(int code, WPARAM removal, LPARAM message) {
    if (code == HC_ACTION && removal == PM_REMOVE) {
        const MSG* msg = reinterpret_cast<const MSG*>(message);
        if (msg->hwnd == nullptr && msg->message == WM_NULL && (msg->wParam == kSyncMark || msg->wParam == kShotMark)) {
            DriverState& driver = Driver();
            if (msg->wParam == kShotMark) {
                // Painted afresh, frame and caption included, and read at once: under Wine on
                // a display without a window manager, the frame of a dialog that set its focus
                // while it was being created is lost from the display soon after it appears
                // (the dialog itself works on), so a shot belongs right after the wait. Both
                // happen here, on the dialog's own thread: the driver thread reading the
                // screen while this thread paints can leave both waiting on the display.
                RedrawWindow(driver.current, nullptr, nullptr,
                             RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
                driver.shotSaved = SaveWindowPicture(driver.current, driver.shotPath, driver.shotWhy);
            }
            InterlockedExchange(&driver.lastSeenSync, static_cast<LONG>(msg->lParam));
        }
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// Waits until the user-interface thread has handled everything posted so far (and, for
// kShotMark, taken the picture).
bool Sync(const Deadline& deadline, std::string& why, WPARAM kind = kSyncMark) {
    DriverState& driver = Driver();
    LONG mark = ++driver.nextSync;
    if (!PostThreadMessageW(driver.uiThread, WM_NULL, kind, mark)) {
        why = "cannot post to the user-interface thread";
        return false;
    }
    while (InterlockedCompareExchange(&driver.lastSeenSync, 0, 0) < mark) {
        if (deadline.Passed()) {
            why = "the user-interface thread did not take its messages within " + std::to_string(deadline.LimitMs()) +
                  " ms (no dialog loop is running)";
            return false;
        }
        Sleep(kPollMs);
    }
    return true;
}

// A window's caption read without a message to its thread (GetWindowText would send one
// and wait for as long as that thread is busy), in the ANSI code page as the templates'
// captions are compared.
std::string CaptionOf(HWND window) {
    wchar_t wide[256] = {};
    int length = InternalGetWindowText(window, wide, 256);
    char text[512] = {};
    if (length > 0) {
        WideCharToMultiByte(CP_ACP, 0, wide, length, text, sizeof text - 1, nullptr, nullptr);
    }
    return text;
}

struct Search {
    const std::string* caption;
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) {
        return TRUE;
    }
    if (*search->caption == CaptionOf(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog(const std::string& caption) {
    Search search{&caption, nullptr};
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Captions of the process's visible windows, for a report when a dialog is missing.
BOOL CALLBACK CollectCaption(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
        auto* list = reinterpret_cast<std::string*>(context);
        *list += (list->empty() ? "\"" : ", \"") + CaptionOf(window) + "\"";
    }
    return TRUE;
}

std::string OpenCaptions() {
    std::string list;
    EnumWindows(CollectCaption, reinterpret_cast<LPARAM>(&list));
    return list.empty() ? "none" : list;
}

HWND FocusOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

bool NeedCurrent(std::string& why) {
    if (Driver().current == nullptr || !IsWindow(Driver().current)) {
        why = "no dialog is open (a wait step must come first)";
        return false;
    }
    return true;
}

bool ControlOf(int id, HWND& control, std::string& why) {
    if (!NeedCurrent(why)) {
        return false;
    }
    control = GetDlgItem(Driver().current, id);
    if (control == nullptr) {
        why = "the dialog has no control " + std::to_string(id);
        return false;
    }
    return true;
}

// A key press and release as the keyboard delivers them to the focused control of the
// current dialog, or to the dialog itself while none of its controls has the focus (the
// dialog manager turns Enter and Escape into the same commands either way). The press can
// close the dialog before the release is posted, on a machine whose other cores take the
// press at once: the release then has no window left and is dropped, as the press did what
// the step asked.
bool PressKey(int key, std::string& why) {
    if (!NeedCurrent(why)) {
        return false;
    }
    HWND dialog = Driver().current;
    HWND target = FocusOf(Driver().uiThread);
    if (target == nullptr || (target != dialog && !IsChild(dialog, target))) {
        target = dialog;
    }
    auto vk = static_cast<WPARAM>(key);
    UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    auto down = static_cast<LPARAM>(1u | (scan << 16));
    auto up = static_cast<LPARAM>(1u | (scan << 16) | (1u << 30) | (1u << 31));
    if (!PostMessageW(target, WM_KEYDOWN, vk, down)) {
        why = "cannot post the key to the dialog (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    if (!PostMessageW(target, WM_KEYUP, vk, up) && IsWindow(target)) {
        why = "cannot post the key's release to the dialog (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

bool RunStep(const Step& step, const Deadline& deadline, std::string& why) {
    DriverState& driver = Driver();
    HWND control = nullptr;
    switch (step.action) {
        case Action::Wait:
            for (;;) {
                if (HWND found = FindDialog(step.text)) {
                    driver.current = found;
                    // The dialog is shown; let its loop finish painting before anything else.
                    return Sync(deadline, why);
                }
                if (deadline.Passed()) {
                    break;
                }
                Sleep(kPollMs);
            }
            why = "no dialog \"" + step.text + "\" appeared within " + std::to_string(deadline.LimitMs()) +
                  " ms; open windows: " + OpenCaptions();
            return false;
        case Action::Click:
            if (!ControlOf(step.number, control, why)) {
                return false;
            }
            if (!PostMessageW(control, BM_CLICK, 0, 0)) {
                why = "cannot post the click";
                return false;
            }
            return true;
        case Action::Command:
            if (!NeedCurrent(why)) {
                return false;
            }
            if (!PostMessageW(driver.current, WM_COMMAND, static_cast<WPARAM>(step.number), 0)) {
                why = "cannot post the command";
                return false;
            }
            return true;
        case Action::Key: return PressKey(step.number, why);
        case Action::ExpectCheck: {
            if (!Sync(deadline, why) || !ControlOf(step.number, control, why)) {
                return false;
            }
            DWORD_PTR state = 0;
            if (!SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, deadline.RemainingMs(), &state)) {
                why = "the dialog does not answer";
                return false;
            }
            if (static_cast<int>(state) != step.state) {
                why = "control " + std::to_string(step.number) + " has check state " + std::to_string(state) +
                      ", expected " + std::to_string(step.state);
                return false;
            }
            return true;
        }
        case Action::ExpectOpen:
            if (!Sync(deadline, why)) {
                return false;
            }
            if (driver.current == nullptr || !IsWindow(driver.current) || !IsWindowVisible(driver.current)) {
                why = "the dialog closed";
                return false;
            }
            return true;
        case Action::ExpectGone:
            while (driver.current != nullptr && IsWindow(driver.current)) {
                if (deadline.Passed()) {
                    why = "the dialog is still open after " + std::to_string(deadline.LimitMs()) + " ms";
                    return false;
                }
                Sleep(kPollMs);
            }
            driver.current = nullptr;
            return true;
        case Action::Shot:
            if (!NeedCurrent(why)) {
                return false;
            }
            driver.shotPath = step.text;
            driver.shotSaved = false;
            driver.shotWhy = "the picture was not taken";
            if (!Sync(deadline, why, kShotMark)) {
                return false;
            }
            why = driver.shotWhy;
            return driver.shotSaved;
        case Action::Sleep: Sleep(static_cast<DWORD>(step.number)); return true;
        case Action::Timeout: driver.limitMs = static_cast<DWORD>(step.number); return true;
    }
    return true;
}

std::string StepName(std::size_t index) {
    return "driver step " + std::to_string(index + 1) + " \"" + Driver().steps[index].line + "\"";
}

DWORD WINAPI PlayScript(LPVOID) {
    DriverState& driver = Driver();
    for (std::size_t i = 0; i < driver.steps.size(); ++i) {
        const Step& step = driver.steps[i];
        // A pause is not waiting for an effect: its own length is added to the limit.
        DWORD limit = driver.limitMs + (step.action == Action::Sleep ? static_cast<DWORD>(step.number) : 0);
        Deadline deadline(limit);
        UpdateProgress([&](Progress& progress) {
            progress.step = i;
            progress.stepStarted = GetTickCount();
            progress.stepLimitMs = limit;
        });
        std::string why;
        bool passed = RunStep(step, deadline, why);
        UpdateProgress([&](Progress& progress) {
            progress.playing = passed && i + 1 < driver.steps.size();
            progress.stepLimitMs = driver.limitMs;
            if (!passed) {
                progress.failure = StepName(i) + ": " + why;
            }
        });
        if (!passed) {
            driver.problems.push_back(StepName(i) + ": " + why);
            return 1;
        }
    }
    UpdateProgress([](Progress& progress) { progress.playing = false; });
    return 0;
}

// A modal dialog that nothing answers stays open for ever, and the filter with it: the host
// ends with the dialog-error status and one line saying which dialog and which step.
[[noreturn]] void EndHostAt(const std::string& dialogs, const std::string& problem) {
    std::fprintf(stderr, "tabulor-host: dialog error at %s: %s; ending the host with the dialog open\n",
                 dialogs.c_str(), problem.c_str());
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(kExitDialogError));
    ExitProcess(static_cast<UINT>(kExitDialogError));
}

// The watch: ends the host when a step is blocked past its limit, when a step failed while
// a dialog is open (or one opens after it), and when a dialog stays open unanswered for a
// step's limit after the script's last step.
DWORD WINAPI WatchScript(LPVOID) {
    DriverState& driver = Driver();
    bool unanswered = false;
    DWORD unansweredSince = 0;
    while (WaitForSingleObject(driver.finished, kWatchPollMs) == WAIT_TIMEOUT) {
        Progress now = ReadProgress();
        if (now.playing) {
            unanswered = false;
            DWORD ran = GetTickCount() - now.stepStarted;
            if (ran > now.stepLimitMs + kStuckGraceMs) {
                EndHostAt(OpenCaptions(), StepName(now.step) + ": no result within " + std::to_string(ran) + " ms");
            }
            continue;
        }
        std::string open = OpenCaptions();
        if (open == "none") {
            unanswered = false;
            continue;
        }
        if (!now.failure.empty()) {
            EndHostAt(open, now.failure);
        }
        if (!unanswered) {
            unanswered = true;
            unansweredSince = GetTickCount();
        } else if (GetTickCount() - unansweredSince > now.stepLimitMs) {
            EndHostAt(open, "nothing answered the dialog within " + std::to_string(now.stepLimitMs) +
                                " ms of the script's last step, " + StepName(now.step));
        }
    }
    return 0;
}

}  // namespace

bool LoadDriverScript(const std::string& path, std::vector<std::string>& steps, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot read the driver script";
        return false;
    }
    steps.clear();
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        Step step;
        std::string why;
        if (!ParseStep(line.substr(first), step, why)) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        }
        steps.push_back(line.substr(first));
    }
    return true;
}

bool StartDriver(const std::vector<std::string>& steps, std::string& error) {
    DriverState& driver = Driver();
    driver = DriverState{};
    for (const std::string& line : steps) {
        Step step;
        std::string why;
        if (!ParseStep(line, step, why)) {
            error = "driver step \"" + line + "\": " + why;
            return false;
        }
        driver.steps.push_back(step);
    }
    driver.progress = Progress{};
    driver.progress.stepStarted = GetTickCount();
    driver.progress.playing = !driver.steps.empty();
    driver.uiThread = GetCurrentThreadId();
    driver.hook = SetWindowsHookExW(WH_GETMESSAGE, WatchQueue, nullptr, driver.uiThread);
    if (driver.hook == nullptr) {
        error = "cannot watch the user-interface thread's messages (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    driver.finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    driver.watch = driver.finished ? CreateThread(nullptr, 0, WatchScript, nullptr, 0, nullptr) : nullptr;
    driver.thread = driver.watch ? CreateThread(nullptr, 0, PlayScript, nullptr, 0, nullptr) : nullptr;
    if (driver.thread == nullptr) {
        error = "cannot start the driver thread (error " + std::to_string(GetLastError()) + ")";
        FinishDriver();
        return false;
    }
    return true;
}

std::vector<std::string> FinishDriver() {
    DriverState& driver = Driver();
    if (driver.watch != nullptr) {
        SetEvent(driver.finished);
        WaitForSingleObject(driver.watch, INFINITE);
        CloseHandle(driver.watch);
        driver.watch = nullptr;
    }
    if (driver.finished != nullptr) {
        CloseHandle(driver.finished);
        driver.finished = nullptr;
    }
    if (driver.thread != nullptr) {
        // The export is over: a step still running waits for a dialog that will not come.
        DWORD limit = ReadProgress().stepLimitMs + kStuckGraceMs;
        if (WaitForSingleObject(driver.thread, limit) != WAIT_OBJECT_0) {
            driver.problems.push_back("the driver did not finish its script within " + std::to_string(limit) +
                                      " ms of the export's end");
            TerminateThread(driver.thread, 1);
        }
        CloseHandle(driver.thread);
        driver.thread = nullptr;
    }
    if (driver.hook != nullptr) {
        UnhookWindowsHookEx(driver.hook);
        driver.hook = nullptr;
    }
    return driver.problems;
}

}  // namespace host
