// POSIX loader: dlopen, a check of the resource file the module carries, then
// DllMain(handle, DLL_PROCESS_ATTACH, null) as the Windows loader would call it, with the
// dlopen handle as the module's instance handle.
#include <dlfcn.h>
#include <unistd.h>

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
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        why = LastLoaderError();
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
