// The driver thread (see driver_win32.h). It acts only through what a user's input produces:
// posted clicks and key presses, which the dialog's own message loop and dialog manager
// handle on the user-interface thread.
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

constexpr DWORD kWaitForDialogMs = 10000;
constexpr DWORD kSyncTimeoutMs = 5000;
// Each dialog takes a few waits (shown, its messages handled, closed): polled every
// millisecond, a run spends a few milliseconds in them instead of about a hundred.
constexpr DWORD kPollMs = 1;
constexpr DWORD kFinishTimeoutMs = 30000;

enum class Action { Wait, Click, Command, Key, ExpectCheck, ExpectOpen, ExpectGone, Shot, Sleep };

struct Step {
    Action action = Action::Sleep;
    std::string text;  // caption, file name, or the line itself for reports
    int number = 0;    // control id, key code or milliseconds
    int state = 0;     // expected check state
    std::string line;
};

// Shared between the driver thread and the hook on the user-interface thread.
struct DriverState {
    DWORD uiThread = 0;
    HHOOK hook = nullptr;
    HANDLE thread = nullptr;
    std::vector<Step> steps;
    std::vector<std::string> problems;
    volatile LONG lastSeenSync = 0;
    LONG nextSync = 0;
    HWND current = nullptr;
};

DriverState& Driver() {
    static DriverState state;
    return state;
}

// A thread message that marks a point in the user-interface thread's queue.
constexpr WPARAM kSyncMark = 0x7AB0u;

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
    if (verb == "sleep") {
        step.action = Action::Sleep;
        return needNumber(rest, step.number);
    }
    why = "unknown step \"" + verb + "\"";
    return false;
}

// Runs on the user-interface thread for every message its loops take from the queue. When a
// sync mark arrives, everything posted before it has been taken and handled.
LRESULT CALLBACK WatchQueue(int code, WPARAM removal, LPARAM message) {
    if (code == HC_ACTION && removal == PM_REMOVE) {
        const MSG* msg = reinterpret_cast<const MSG*>(message);
        if (msg->hwnd == nullptr && msg->message == WM_NULL && msg->wParam == kSyncMark) {
            InterlockedExchange(&Driver().lastSeenSync, static_cast<LONG>(msg->lParam));
        }
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// Waits until the user-interface thread has handled everything posted so far.
bool Sync(std::string& why) {
    DriverState& driver = Driver();
    LONG mark = ++driver.nextSync;
    if (!PostThreadMessageW(driver.uiThread, WM_NULL, kSyncMark, mark)) {
        why = "cannot post to the user-interface thread";
        return false;
    }
    for (DWORD waited = 0; waited < kSyncTimeoutMs; waited += kPollMs) {
        if (InterlockedCompareExchange(&driver.lastSeenSync, 0, 0) >= mark) {
            return true;
        }
        Sleep(kPollMs);
    }
    why = "the user-interface thread did not take its messages within " + std::to_string(kSyncTimeoutMs) +
          " ms (no dialog loop is running)";
    return false;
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
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    if (*search->caption == text) {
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
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        auto* list = reinterpret_cast<std::string*>(context);
        *list += (list->empty() ? "\"" : ", \"") + std::string(text) + "\"";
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

// A key press and release as the keyboard delivers them to the focused window.
bool PressKey(int key, std::string& why) {
    if (!NeedCurrent(why)) {
        return false;
    }
    HWND target = FocusOf(Driver().uiThread);
    if (target == nullptr) {
        target = Driver().current;
    }
    auto vk = static_cast<WPARAM>(key);
    UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    auto down = static_cast<LPARAM>(1u | (scan << 16));
    auto up = static_cast<LPARAM>(1u | (scan << 16) | (1u << 30) | (1u << 31));
    if (!PostMessageW(target, WM_KEYDOWN, vk, down) || !PostMessageW(target, WM_KEYUP, vk, up)) {
        why = "cannot post the key to the focused control";
        return false;
    }
    return true;
}

bool RunStep(const Step& step, std::string& why) {
    DriverState& driver = Driver();
    HWND control = nullptr;
    switch (step.action) {
        case Action::Wait:
            for (DWORD waited = 0; waited < kWaitForDialogMs; waited += kPollMs) {
                if (HWND found = FindDialog(step.text)) {
                    driver.current = found;
                    // The dialog is shown; let its loop finish painting before anything else.
                    return Sync(why);
                }
                Sleep(kPollMs);
            }
            why = "no dialog \"" + step.text + "\" appeared within " + std::to_string(kWaitForDialogMs) +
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
        case Action::Key:
            return PressKey(step.number, why);
        case Action::ExpectCheck: {
            if (!Sync(why) || !ControlOf(step.number, control, why)) {
                return false;
            }
            DWORD_PTR state = 0;
            if (!SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, kSyncTimeoutMs, &state)) {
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
            if (!Sync(why)) {
                return false;
            }
            if (driver.current == nullptr || !IsWindow(driver.current) || !IsWindowVisible(driver.current)) {
                why = "the dialog closed";
                return false;
            }
            return true;
        case Action::ExpectGone:
            for (DWORD waited = 0; waited < kWaitForDialogMs; waited += kPollMs) {
                if (driver.current == nullptr || !IsWindow(driver.current)) {
                    driver.current = nullptr;
                    return true;
                }
                Sleep(kPollMs);
            }
            why = "the dialog is still open after " + std::to_string(kWaitForDialogMs) + " ms";
            return false;
        case Action::Shot:
            if (!NeedCurrent(why) || !Sync(why)) {
                return false;
            }
            // Painted afresh by its own thread, frame and caption included, and read at once:
            // under Wine on a display without a window manager, the frame of a dialog that set
            // its focus while it was being created is lost from the display soon after it
            // appears (the dialog itself works on), so a shot belongs right after the wait.
            RedrawWindow(driver.current, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            return SaveWindowPicture(driver.current, step.text, why);
        case Action::Sleep:
            Sleep(static_cast<DWORD>(step.number));
            return true;
    }
    return true;
}

bool AnyOwnDialogOpen() {
    return OpenCaptions() != "none";
}

DWORD WINAPI PlayScript(LPVOID) {
    DriverState& driver = Driver();
    for (std::size_t i = 0; i < driver.steps.size(); ++i) {
        const Step& step = driver.steps[i];
        std::string why;
        if (RunStep(step, why)) {
            continue;
        }
        std::string problem = "driver step " + std::to_string(i + 1) + " \"" + step.line + "\": " + why;
        driver.problems.push_back(problem);
        if (AnyOwnDialogOpen()) {
            // A modal dialog that the script failed on stays open for ever: end the host.
            std::fprintf(stderr, "tabulor-host: dialog error: %s; ending the host with the dialog open\n",
                         problem.c_str());
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), static_cast<UINT>(kExitDialogError));
        }
        return 1;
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
    driver.uiThread = GetCurrentThreadId();
    driver.hook = SetWindowsHookExW(WH_GETMESSAGE, WatchQueue, nullptr, driver.uiThread);
    if (driver.hook == nullptr) {
        error = "cannot watch the user-interface thread's messages (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    driver.thread = CreateThread(nullptr, 0, PlayScript, nullptr, 0, nullptr);
    if (driver.thread == nullptr) {
        error = "cannot start the driver thread (error " + std::to_string(GetLastError()) + ")";
        UnhookWindowsHookEx(driver.hook);
        driver.hook = nullptr;
        return false;
    }
    return true;
}

std::vector<std::string> FinishDriver() {
    DriverState& driver = Driver();
    if (driver.thread != nullptr) {
        if (WaitForSingleObject(driver.thread, kFinishTimeoutMs) != WAIT_OBJECT_0) {
            driver.problems.push_back("the driver did not finish its script within " +
                                      std::to_string(kFinishTimeoutMs) + " ms of the export's end");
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
