// The out-of-memory line: every piece is a constant text, a name copied into static
// storage, or digits made on the stack, and it goes out through write, which asks for no
// memory of the process.
#include "out_of_memory.h"

#include <cstring>

#include "emergency_output.h"
#include "exit_status.h"

namespace host {
namespace {

constexpr int kStandardError = 2;

void Put(const char* text) {
    WriteWhole(kStandardError, text);
}

const char* g_step = nullptr;
char g_page[4352];  // a path the system accepts, with ".html"
bool g_havePage = false;
bool g_running = false;
bool g_returned = false;
uint16_t g_status = 0;

// This is the page as it stood before the export, and it only means something while g_havePage is
// true. The report compares it with a second look to tell this run's bytes from an older page.
PageState g_before;

}  // namespace

void SetStepForMemoryReport(const char* step) {
    g_step = step;
}

// The flags are cleared before the name is checked, so a null name, or one of 4352 characters or
// more, leaves no page and the report then stops after its first line. A name of 4351 characters
// still fits with its terminator.
void SetPageForMemoryReport(const char* page) {
    g_havePage = false;
    g_running = false;
    g_returned = false;
    if (page == nullptr || std::strlen(page) >= sizeof g_page) {
        return;
    }
    std::memcpy(g_page, page, std::strlen(page) + 1);
    g_before = LookAtPage(g_page);
    g_havePage = true;
}

void NoteExportRunning() {
    g_running = true;
}

void NoteExportReturned(uint16_t status) {
    g_running = false;
    g_returned = true;
    g_status = status;
}

bool ExportRunning() {
    return g_running;
}

// The flags are tested in order: a running export outranks a returned one, and the step is named
// only when neither applies.
int ReportHostOutOfMemory() {
    char status[24];
    Put("tabulor-host: out of memory: the host needs more memory than this process may use");
    if (g_running) {
        Put(" (inside the filter's export, which it must not unwind)");
    } else if (g_returned) {
        Put(" after the filter's export returned ");
        Put(DecimalDigits(g_status, status));
    } else if (g_step != nullptr) {
        Put(" while ");
        Put(g_step);
    }
    Put("; free memory or raise the limit (ulimit -v), and run again\n");
    // The page is mentioned only once an export has begun; before that, nothing could have changed
    // it.
    if (!g_havePage || !(g_running || g_returned)) {
        return kExitOutOfMemory;
    }
    const PageState now = LookAtPage(g_page);
    const bool writtenSince = now.regular && WrittenSince(g_before, now);
    char bytes[24];
    Put("tabulor-host: ");
    Put(g_page);
    // This case comes first because writtenSince is also false for anything that is not a regular
    // file, which would otherwise be reported as not written.
    if (now.exists && !now.regular) {
        Put(" is not a file: what its reader got may be incomplete\n");
    } else if (!writtenSince) {
        Put(" was not written\n");
    } else if (g_returned && g_status == 0) {
        Put(" holds ");
        Put(DecimalDigits(now.bytes, bytes));
        Put(now.bytes == 1 ? " byte" : " bytes");
        Put(": the filter finished it and returned 0, but the host ran out of memory before it could check the run\n");
    } else {
        Put(" is incomplete: it holds ");
        Put(DecimalDigits(now.bytes, bytes));
        Put(now.bytes == 1 ? " byte" : " bytes");
        Put(", what reached the file before the export stopped\n");
    }
    g_running = false;
    return kExitOutOfMemory;
}

}  // namespace host
