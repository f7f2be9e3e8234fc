// Preloaded into the host: raises SIGINT at a chosen step of the page's close, so that a
// signal that comes while the filter closes its page can be tested at an exact moment.
// TABULOR_SIGNAL_AT names the step: "flush" (before the C runtime's buffer is flushed),
// "close" (before fclose, the buffer flushed) or "closed" (after fclose). The page is the
// stream opened in mode "w+".
#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FILE* g_page = nullptr;

void RaiseAt(const char* step, FILE* stream) {
    const char* at = std::getenv("TABULOR_SIGNAL_AT");
    if (stream != nullptr && stream == g_page && at != nullptr && std::strcmp(at, step) == 0) {
        raise(SIGINT);
    }
}

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

FILE* Opened(FILE* stream, const char* mode) {
    if (stream != nullptr && std::strcmp(mode, "w+") == 0) {
        g_page = stream;
    }
    return stream;
}

}  // namespace

extern "C" {

FILE* fopen(const char* path, const char* mode) {
    static auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
    return Opened(next(path, mode), mode);
}

FILE* fopen64(const char* path, const char* mode) {
    static auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
    return Opened(next(path, mode), mode);
}

int fflush(FILE* stream) {
    static auto next = Next<int (*)(FILE*)>("fflush");
    RaiseAt("flush", stream);
    return next(stream);
}

int fclose(FILE* stream) {
    static auto next = Next<int (*)(FILE*)>("fclose");
    RaiseAt("close", stream);
    const bool page = stream == g_page;
    int result = next(stream);
    if (page) {
        g_page = nullptr;
        const char* at = std::getenv("TABULOR_SIGNAL_AT");
        if (at != nullptr && std::strcmp(at, "closed") == 0) {
            raise(SIGINT);
        }
    }
    return result;
}

}  // extern "C"
