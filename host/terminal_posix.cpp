// POSIX terminal: one key at a time through termios on the controlling terminal, the
// previous settings restored after each key and by the signals that end the host.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "emergency_output.h"
#include "page_pieces.h"
#include "terminal.h"

namespace host {
namespace {

// The terminal's file descriptors: /dev/tty opened once, or standard input and error.
int g_in = -1;
int g_out = -1;

// The settings to put back while the terminal is in raw mode; read by the signal handler.
termios g_saved{};
volatile sig_atomic_t g_raw = 0;
const char* volatile g_textOnSignal = "";
const char* volatile g_pageOnSignal = nullptr;
// The page as it was before the export, to tell in the handler whether this run wrote it.
PageState g_pageBefore;
const char* volatile g_loadOnSignal = nullptr;

void OpenTerminal() {
    if (g_in >= 0) {
        return;
    }
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        g_in = tty;
        g_out = tty;
    } else {
        g_in = STDIN_FILENO;
        g_out = STDERR_FILENO;
    }
}

// True when the file's last bytes are the page's end, which the filter writes last and
// escaped document text cannot hold: then every byte of the page reached the file, and
// the page is whole, whatever the filter still had to do when the signal came.
// Async-signal-safe: open, lseek, read and close only.
bool EndsWithPageEnd(const char* page) {
    static constexpr char kEnd[] = PAGE_END;
    constexpr off_t kEndBytes = sizeof kEnd - 1;
    int fd = open(page, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    char tail[sizeof kEnd] = {};
    bool whole = lseek(fd, -kEndBytes, SEEK_END) >= 0 && read(fd, tail, kEndBytes) == kEndBytes &&
                 std::memcmp(tail, kEnd, kEndBytes) == 0;
    close(fd);
    return whole;
}

void RestoreTerminal() {
    if (g_raw) {
        tcsetattr(g_in, TCSANOW, &g_saved);
        g_raw = 0;
    }
}

// Only async-signal-safe calls: put the terminal back, clear the progress line, then end
// as the signal would have ended the host.
void OnEndingSignal(int sig) {
    RestoreTerminal();
    const char* text = g_textOnSignal;
    if (text != nullptr && *text != '\0') {
        WriteWhole(STDERR_FILENO, text);
    }
    const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
    if (const char* description = g_loadOnSignal) {
        for (const char* piece :
             {"tabulor-host: ended by ", name, " while loading ", description, ": no page was written\n"}) {
            WriteWhole(STDERR_FILENO, piece);
        }
    }
    if (const char* page = g_pageOnSignal) {
        // What the page holds now, as after a failed export; bytes still in the filter's
        // buffer never reach it.
        const PageState now = LookAtPage(page);
        const bool written = WrittenSince(g_pageBefore, now);
        char digits[24];
        const char* bytes = DecimalDigits(written ? now.bytes : 0, digits);
        const char* unit = now.bytes == 1 ? " byte" : " bytes";
        if (written && EndsWithPageEnd(page)) {
            for (const char* piece : {"tabulor-host: ended by ", name, " as the export finished: ", page,
                                      " is whole: it holds ", bytes, unit, ", the page to its end\n"}) {
                WriteWhole(STDERR_FILENO, piece);
            }
        } else {
            for (const char* piece :
                 {"tabulor-host: ended by ", name, " before the export finished: ", page,
                  written ? " is incomplete: it holds " : " was not written\n", written ? bytes : "",
                  written ? unit : "", written ? ", what the filter wrote before it stopped\n" : ""}) {
                WriteWhole(STDERR_FILENO, piece);
            }
        }
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

int ReadByte() {
    unsigned char c = 0;
    ssize_t got = read(g_in, &c, 1);
    return got == 1 ? static_cast<int>(c) : static_cast<int>(kKeyEnd);
}

// Arrow keys arrive as ESC [ A ... ESC [ D (or ESC O A in application mode), Shift-Tab as
// ESC [ Z.
int ReadEscapeSequence(const termios& raw) {
    termios shortWait = raw;
    shortWait.c_cc[VMIN] = 0;
    shortWait.c_cc[VTIME] = 1;  // a tenth of a second: a lone Escape has nothing after it
    tcsetattr(g_in, TCSANOW, &shortWait);
    int second = ReadByte();
    int third = second == '[' || second == 'O' ? ReadByte() : kKeyEnd;
    tcsetattr(g_in, TCSANOW, &raw);
    switch (third) {
        case 'A': return kKeyUp;
        case 'B': return kKeyDown;
        case 'C': return kKeyRight;
        case 'D': return kKeyLeft;
        case 'Z': return kKeyBackTab;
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

void DrawOnTerminal(const std::string& text) {
    OpenTerminal();
    WriteWhole(g_out, text.c_str());
}

int TerminalColumns() {
    OpenTerminal();
    winsize size{};
    if (ioctl(g_out, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

int ReadKey() {
    OpenTerminal();
    termios saved{};
    if (tcgetattr(g_in, &saved) != 0) {
        return ReadByte();
    }
    termios raw = saved;
    // Ctrl-C arrives as a key rather than a signal, so the host ends the run itself.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_saved = saved;
    g_raw = 1;
    tcsetattr(g_in, TCSANOW, &raw);
    int key = ReadByte();
    if (key == '\r') {
        key = kKeyEnter;
    } else if (key == kKeyEscape) {
        key = ReadEscapeSequence(raw);
    } else if (key == 4) {  // Ctrl-D: the person leaves
        key = kKeyEnd;
    } else if (key == 3) {
        key = kKeyInterrupt;
    }
    RestoreTerminal();
    return key;
}

void PrepareProcessSignals() {
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        if (before.sa_handler != SIG_IGN) {  // a signal the caller ignores stays ignored
            sigaction(sig, &action, nullptr);
        }
    }
}

void SetTextOnSignal(const char* text) {
    g_textOnSignal = text != nullptr ? text : "";
}

void SetPageOnSignal(const char* page) {
    g_pageOnSignal = nullptr;
    if (page != nullptr) {
        g_pageBefore = LookAtPage(page);
    }
    g_pageOnSignal = page;
}

void SetLoadOnSignal(const char* description) {
    g_loadOnSignal = description;
}

}  // namespace host
