// Windows loader: LoadLibraryA runs the module's DllMain itself, as it does for the client.
#include <windows.h>

#include <string>

#include "module.h"

namespace host {
namespace {

bool g_loaderOutOfMemory = false;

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

// The build keeps the product apart from the stand-ins: the host sits beside the emulated
// nnotes.dll, the filter in the product folder next to the host's folder.
std::string DefaultFilterPath() {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self) {
        return kFilterFileName;
    }
    std::string relative(self, length);
    std::size_t slash = relative.find_last_of("\\/");
    relative = relative.substr(0, slash + 1) + "..\\" TABULOR_PRODUCT_FOLDER "\\" + kFilterFileName;
    char full[MAX_PATH];
    length = GetFullPathNameA(relative.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? relative : std::string(full, length);
}

void* LoadFilterModule(const std::string& path, std::string& why) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        DWORD error = GetLastError();
        g_loaderOutOfMemory = error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
        SetLastError(error);
        why = LastErrorText();
    }
    return reinterpret_cast<void*>(module);
}

bool LoaderRanOutOfMemory() {
    return g_loaderOutOfMemory;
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
