// The terminal the interactive user sits at, and the process's signals. Each platform has
// its own terminal_<platform>.cpp.
#pragma once

#include <string>

namespace host {

// True when standard input is a terminal (a person can answer the dialogs).
bool InputIsTerminal();

// True when standard error is a terminal (messages may use boxes, progress may show).
bool ErrorIsTerminal();

// Keys as ReadKey reports them, beside plain characters.
enum Key : int {
    kKeyEnd = -1,  // end of input (Ctrl-D), or the terminal went away
    kKeyEnter = '\n',
    kKeyEscape = 27,
    kKeyTab = '\t',
    kKeySpace = ' ',
    kKeyUp = 0x101,
    kKeyDown = 0x102,
    kKeyLeft = 0x103,
    kKeyRight = 0x104,
    kKeyBackTab = 0x105,    // Shift-Tab
    kKeyInterrupt = 0x106,  // Ctrl-C
};

// The dialogs are drawn on the terminal itself and read from it, so that redirecting
// standard error (2>err.log) does not hide them: the controlling terminal where there is
// one, else standard input and standard error.
void DrawOnTerminal(const std::string& text);

// The terminal's width in columns; 0 when it is not known.
int TerminalColumns();

// One key press, read without waiting for the Enter key and without echo.
int ReadKey();

// Called once at start-up: a write past a file-size limit or into a closed pipe fails
// with an error the filter sees (instead of killing the host), and SIGINT, SIGTERM and
// SIGHUP restore the terminal's mode and clear the progress line before the host ends.
void PrepareProcessSignals();

// What a fatal signal writes to standard error before the host ends ("" for nothing):
// the sequence that clears a progress line, while one is shown.
void SetTextOnSignal(const char* text);

// The page a fatal signal names, in a line saying the export did not finish and how many
// bytes the page holds (or that it was not written), while the export runs (nullptr: no
// line). The text must stay alive until it is set back to nullptr.
void SetPageOnSignal(const char* page);

// The description a fatal signal names, in a line saying it was being loaded and no page was
// written, while it loads (nullptr: no line). The text must stay alive as for SetPageOnSignal.
void SetLoadOnSignal(const char* description);

}  // namespace host
