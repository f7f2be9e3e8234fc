// The host's async-signal-safe output: write, stat (or their Windows counterparts), and
// digits made by hand.
#include "emergency_output.h"

#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host {

void WriteWhole(int fd, const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
#if defined(_WIN32)
        int wrote = _write(fd, text, static_cast<unsigned>(length));
#else
        ssize_t wrote = write(fd, text, length);
#endif
        // A write may take only part of the text, so the loop resumes at the first unwritten byte;
        // a failed or empty write ends it silently.
        if (wrote <= 0) {
            return;
        }
        text += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
}

const char* DecimalDigits(unsigned long long number, char (&room)[24]) {
    // Digits fill room backwards from its last byte, so the result points inside room: 405 puts 5,
    // 0, 4 at indexes 22, 21, 20.
    char* first = room + sizeof room - 1;
    *first = '\0';
    // Testing after the first digit makes 0 come out as "0", not as empty text.
    do {
        *--first = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    return first;
}

// If the system cannot describe the path, exists stays false and WrittenSince takes the page as
// absent.
PageState LookAtPage(const char* path) {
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
        // Whole seconds alone would hide a rewrite of equal size within the same second from
        // WrittenSince.
        state.written = static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                        static_cast<unsigned long long>(info.st_mtim.tv_nsec);
    }
#endif
    return state;
}

}  // namespace host
