// POSIX terminal: one key at a time through termios, the previous settings restored after.
#include <termios.h>
#include <unistd.h>

#include "terminal.h"

namespace host {
namespace {

int ReadByte() {
    unsigned char c = 0;
    ssize_t got = read(STDIN_FILENO, &c, 1);
    return got == 1 ? static_cast<int>(c) : static_cast<int>(kKeyEnd);
}

// Arrow keys arrive as ESC [ A ... ESC [ D.
int ReadEscapeSequence() {
    termios settings{};
    tcgetattr(STDIN_FILENO, &settings);
    termios shortWait = settings;
    shortWait.c_cc[VMIN] = 0;
    shortWait.c_cc[VTIME] = 1;  // a tenth of a second: a lone Escape has nothing after it
    tcsetattr(STDIN_FILENO, TCSANOW, &shortWait);
    int second = ReadByte();
    int third = second == '[' ? ReadByte() : kKeyEnd;
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    switch (third) {
        case 'A': return kKeyUp;
        case 'B': return kKeyDown;
        case 'C': return kKeyRight;
        case 'D': return kKeyLeft;
        default: return kKeyEscape;
    }
}

}  // namespace

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool ErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

int ReadKey() {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        return ReadByte();
    }
    termios raw = saved;
    // Ctrl-C arrives as a key rather than a signal, so the settings are always restored.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int key = ReadByte();
    if (key == '\r') {
        key = kKeyEnter;
    } else if (key == kKeyEscape) {
        key = ReadEscapeSequence();
    } else if (key == 4 || key == 3) {  // Ctrl-D, Ctrl-C: the person leaves
        key = kKeyEnd;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return key;
}

}  // namespace host
