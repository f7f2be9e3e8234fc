// What the host can still say when it may ask nothing of the process (in a signal handler,
// or with memory gone): text written whole to a file descriptor, digits made in the
// caller's room, and the page as the system describes it, so that a line can tell whether
// this run wrote the page and how many bytes it holds. Every call is async-signal-safe.
#pragma once

#include <cstddef>

namespace host {

// Writes the NUL-terminated text to fd (2 is standard error), all of it unless a write fails.
void WriteWhole(int fd, const char* text);

// The decimal digits of number, in room that lives as long as the caller's line.
const char* DecimalDigits(unsigned long long number, char (&room)[24]);

// The page as the system describes it.
struct PageState {
    bool exists = false;
    bool regular = false;
    unsigned long long bytes = 0;
    unsigned long long written = 0;  // the last write, in the system's finest unit
};

PageState LookAtPage(const char* path);

// Whether the page exists now and differs from how it was before the export.
inline bool WrittenSince(const PageState& before, const PageState& now) {
    return now.exists && (!before.exists || now.bytes != before.bytes || now.written != before.written);
}

}  // namespace host
