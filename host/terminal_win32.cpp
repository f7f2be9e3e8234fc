// Windows console: the C runtime's console input, one key at a time without echo. Arrow keys
// arrive as a prefix (0 or 0xE0) followed by their scan code.
#include <conio.h>
#include <io.h>

#include <cstdio>

#include "terminal.h"

namespace host {

bool InputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

bool ErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

int ReadKey() {
    int key = _getch();
    if (key == 0 || key == 0xE0) {
        switch (_getch()) {
            case 0x48: return kKeyUp;
            case 0x50: return kKeyDown;
            case 0x4B: return kKeyLeft;
            case 0x4D: return kKeyRight;
            default: return ReadKey();
        }
    }
    if (key == '\r') {
        return kKeyEnter;
    }
    if (key == 4 || key == 26 || key == EOF) {  // Ctrl-D, Ctrl-Z
        return kKeyEnd;
    }
    return key;
}

}  // namespace host
