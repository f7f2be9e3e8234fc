// Windows loader: LoadLibraryA runs the module's DllMain itself, as it does for the client.
#include <windows.h>

#include <string>

#include "module.h"

namespace host {
namespace {

std::string LastErrorText() {
    DWORD error = GetLastError();
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
        text[--length] = '\0';
    }
    return "error " + std::to_string(error) + (length > 0 ? ": " + std::string(text) : std::string());
}

}  // namespace

std::string DefaultFilterPath() {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self) {
        return "tabulor.dll";
    }
    std::string path(self, length);
    std::size_t slash = path.find_last_of("\\/");
    return path.substr(0, slash + 1) + "tabulor.dll";
}

void* LoadFilterModule(const std::string& path, std::string& why) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        why = LastErrorText();
    }
    return reinterpret_cast<void*>(module);
}

void* FindExport(void* module, const char* name, std::string& why) {
    FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
    if (address == nullptr) {
        why = LastErrorText();
    }
    return reinterpret_cast<void*>(address);
}

void UnloadFilterModule(void* module) {
    if (module != nullptr) {
        FreeLibrary(static_cast<HMODULE>(module));
    }
}

}  // namespace host
