// The out-of-memory line: every piece is a constant text, a name copied into static
// storage, or digits made on the stack, and it goes out through write, which asks for no
// memory of the process.
#include "out_of_memory.h"

#include <cstring>

#include "exit_status.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host {
namespace {

constexpr int kStandardError = 2;

const char* g_step = nullptr;
char g_page[4352];  // a path the system accepts, with ".html"
bool g_havePage = false;
bool g_running = false;
bool g_returned = false;
uint16_t g_status = 0;

// The page as the system describes it: a regular file, its size and its last write.
struct PageState {
    bool exists = false;
    bool regular = false;
    unsigned long long bytes = 0;
    unsigned long long written = 0;  // the last write, in the system's finest unit
};
PageState g_before;

PageState Look(const char* path) {
    PageState state;
#if defined(_WIN32)
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        state.exists = true;
        state.regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        state.bytes = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        state.written = (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
    }
#else
    struct stat info {};
    if (stat(path, &info) == 0) {
        state.exists = true;
        state.regular = S_ISREG(info.st_mode);
        state.bytes = static_cast<unsigned long long>(info.st_size);
        state.written = static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                        static_cast<unsigned long long>(info.st_mtim.tv_nsec);
    }
#endif
    return state;
}

void Put(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
#if defined(_WIN32)
        int wrote = _write(kStandardError, text, static_cast<unsigned>(length));
#else
        ssize_t wrote = write(kStandardError, text, length);
#endif
        if (wrote <= 0) {
            return;
        }
        text += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
}

// The decimal digits of number, in room that lives as long as the call's line.
const char* Digits(unsigned long long number, char (&room)[24]) {
    char* first = room + sizeof room - 1;
    *first = '\0';
    do {
        *--first = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    return first;
}

}  // namespace

void SetStepForMemoryReport(const char* step) {
    g_step = step;
}

void SetPageForMemoryReport(const char* page) {
    g_havePage = false;
    g_running = false;
    g_returned = false;
    if (page == nullptr || std::strlen(page) >= sizeof g_page) {
        return;
    }
    std::memcpy(g_page, page, std::strlen(page) + 1);
    g_before = Look(g_page);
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

int ReportHostOutOfMemory() {
    char status[24];
    Put("tabulor-host: out of memory: the host needs more memory than this process may use");
    if (g_running) {
        Put(" (inside the filter's export, which it must not unwind)");
    } else if (g_returned) {
        Put(" after the filter's export returned ");
        Put(Digits(g_status, status));
    } else if (g_step != nullptr) {
        Put(" while ");
        Put(g_step);
    }
    Put("; free memory or raise the limit (ulimit -v), and run again\n");
    if (!g_havePage || !(g_running || g_returned)) {
        return kExitOutOfMemory;
    }
    const PageState now = Look(g_page);
    const bool writtenSince = now.exists && now.regular &&
                              (!g_before.exists || now.bytes != g_before.bytes || now.written != g_before.written);
    char bytes[24];
    Put("tabulor-host: ");
    Put(g_page);
    if (now.exists && !now.regular) {
        Put(" is not a file: what its reader got may be incomplete\n");
    } else if (!writtenSince) {
        Put(" was not written\n");
    } else if (g_returned && g_status == 0) {
        Put(" holds ");
        Put(Digits(now.bytes, bytes));
        Put(now.bytes == 1 ? " byte" : " bytes");
        Put(": the filter finished it and returned 0, but the host ran out of memory before it could check the run\n");
    } else {
        Put(" is incomplete: it holds ");
        Put(Digits(now.bytes, bytes));
        Put(now.bytes == 1 ? " byte" : " bytes");
        Put(", what reached the file before the export stopped\n");
    }
    g_running = false;
    return kExitOutOfMemory;
}

}  // namespace host
