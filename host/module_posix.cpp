// POSIX loader: dlopen, a check of the resource file the module carries, then
// DllMain(handle, DLL_PROCESS_ATTACH, null) as the Windows loader would call it, with the
// dlopen handle as the module's instance handle.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

#include "module.h"
#include "win32emu/resources.h"

namespace host {
namespace {

using DllMainFn = int (*)(void* instance, uint32_t reason, void* reserved);

constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;

bool g_loaderOutOfMemory = false;

// The loader says why it failed, but when its own allocations fail it may still blame the
// file ("cannot open shared object file: No such file or directory"): a file the host can
// open and read is not what failed.
bool LoaderMemoryFailure(const std::string& file, const std::string& reason) {
    if (reason.find("Cannot allocate memory") != std::string::npos ||
        reason.find("cannot allocate") != std::string::npos || reason.find("out of memory") != std::string::npos ||
        reason.find("cannot create shared object descriptor") != std::string::npos) {
        return true;
    }
    if (reason.rfind(file + ": cannot open shared object file", 0) != 0) {
        return false;  // another file (a library the filter needs), or another reason
    }
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOMEM;
    }
    struct stat info {};
    char byte = 0;
    bool readable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && read(fd, &byte, 1) == 1;
    close(fd);
    return readable;
}

std::string LastLoaderError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown loader error";
}

DllMainFn EntryOf(void* module) {
    dlerror();
    return reinterpret_cast<DllMainFn>(dlsym(module, "DllMain"));
}

}  // namespace

std::string DefaultFilterPath() {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return std::string("./") + kFilterFileName;
    }
    std::string path(self, static_cast<std::size_t>(length));
    std::size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + kFilterFileName;
}

void* LoadFilterModule(const std::string& path, std::string& why) {
    // A bare name would send dlopen searching the library path; the user means this file.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    g_loaderOutOfMemory = false;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        why = LastLoaderError();
        g_loaderOutOfMemory = LoaderMemoryFailure(file, why);
        return nullptr;
    }
    // A module whose resource file is malformed is refused before it runs, with the reason.
    std::string refused = win32emu::ModuleResourceError(static_cast<HINSTANCE>(module));
    if (!refused.empty()) {
        why = refused;
        dlclose(module);
        return nullptr;
    }
    DllMainFn entry = EntryOf(module);
    if (entry == nullptr) {
        why = file + ": the module has no DllMain entry";
        dlclose(module);
        return nullptr;
    }
    if (entry(module, kProcessAttach, nullptr) == 0) {
        why = file + ": DllMain refused DLL_PROCESS_ATTACH";
        dlclose(module);
        return nullptr;
    }
    return module;
}

bool LoaderRanOutOfMemory() {
    return g_loaderOutOfMemory;
}

void* FindExport(void* module, const char* name, std::string& why) {
    dlerror();
    void* address = dlsym(module, name);
    if (address == nullptr) {
        why = LastLoaderError();
    }
    return address;
}

void UnloadFilterModule(void* module) {
    if (module == nullptr) {
        return;
    }
    if (DllMainFn entry = EntryOf(module)) {
        entry(module, kProcessDetach, nullptr);
    }
    dlclose(module);
}

}  // namespace host
