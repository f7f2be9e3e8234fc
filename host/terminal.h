// The terminal the interactive user sits at. Each platform has its own terminal_<platform>.cpp.
#pragma once

namespace host {

// True when standard input is a terminal (a person can answer the dialogs).
bool InputIsTerminal();

// True when standard error is a terminal (messages may use colours and boxes).
bool ErrorIsTerminal();

// Keys as ReadKey reports them, beside plain characters.
enum Key : int {
    kKeyEnd = -1,  // end of input, or the terminal went away
    kKeyEnter = '\n',
    kKeyEscape = 27,
    kKeyTab = '\t',
    kKeyUp = 0x101,
    kKeyDown = 0x102,
    kKeyLeft = 0x103,
    kKeyRight = 0x104,
};

// One key press, read without waiting for the Enter key and without echo.
int ReadKey();

}  // namespace host
