// Windows loader: LoadLibraryA runs the filter's DllMain itself, as it does in the client.
// The client makes the rich-edit window class (riched32.dll) available to its filters before
// any of them runs, so the help dialog's rich-edit control can be created.
#include <windows.h>

#include <string>

#include "module.h"

namespace host {
namespace {

std::string LastErrorText() {
    DWORD code = GetLastError();
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string why = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    if (text != nullptr) {
        LocalFree(text);
    }
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ' || why.back() == '.')) {
        why.pop_back();
    }
    return (why.empty() ? "error" : why) + " (error " + std::to_string(code) + ")";
}

bool MakeRichEditAvailable(std::string& why) {
    static HMODULE richEdit = nullptr;
    if (richEdit == nullptr) {
        richEdit = LoadLibraryA("riched32.dll");
    }
    if (richEdit == nullptr) {
        why = "riched32.dll, the rich-edit control of the filter's help dialog, cannot be loaded: " + LastErrorText();
        return false;
    }
    return true;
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
    if (!MakeRichEditAvailable(why)) {
        return nullptr;
    }
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        why = LastErrorText();
    }
    return module;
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
