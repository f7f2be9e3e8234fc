// Windows console: one key at a time through the C runtime's console input.
#include <conio.h>
#include <windows.h>

#include <cstdio>

#include "terminal.h"

namespace host {

bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// A console, not any character device: _isatty holds for NUL too (and, under Wine, for
// /dev/null), where a progress line would be written for no one.
bool ErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void DrawOnTerminal(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        return 0;
    }
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int ReadKey() {
    int key = _getch();
    if (key == 0 || key == 0xE0) {  // an arrow or function key: its code follows
        switch (_getch()) {
            case 72: return kKeyUp;
            case 80: return kKeyDown;
            case 75: return kKeyLeft;
            case 77: return kKeyRight;
            case 15: return kKeyBackTab;
            default: return ReadKey();
        }
    }
    if (key == '\r') {
        return kKeyEnter;
    }
    if (key == 4 || key == 26) {  // Ctrl-D, Ctrl-Z: the person leaves
        return kKeyEnd;
    }
    if (key == 3) {
        return kKeyInterrupt;
    }
    return key;
}

// The console restores its own mode; a file-size limit and broken pipes do not exist here.
void PrepareProcessSignals() {}

void SetTextOnSignal(const char* /*text*/) {}

void SetPageOnSignal(const char* /*page*/) {}

void SetLoadOnSignal(const char* /*description*/) {}

}  // namespace host
