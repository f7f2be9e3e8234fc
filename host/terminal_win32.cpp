// Windows console: one key at a time through the C runtime's console input.
#include <conio.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "terminal.h"

namespace host {

bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool ErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

int ReadKey() {
    int key = _getch();
    if (key == 0 || key == 0xE0) {  // an arrow or function key: its code follows
        switch (_getch()) {
            case 72: return kKeyUp;
            case 80: return kKeyDown;
            case 75: return kKeyLeft;
            case 77: return kKeyRight;
            default: return ReadKey();
        }
    }
    if (key == '\r') {
        return kKeyEnter;
    }
    if (key == 4 || key == 26 || key == 3) {  // Ctrl-D, Ctrl-Z, Ctrl-C: the person leaves
        return kKeyEnd;
    }
    return key;
}

}  // namespace host
