// Finding a module's resources: the directory rcgen generated from its resource script,
// exported by the module under one name. LoadStringA reads its string table.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "emu_state.h"
#include "win32emu/resources.h"

namespace win32emu {
namespace {

void* HandleOf(HINSTANCE module) {
    static void* const mainProgram = dlopen(nullptr, RTLD_NOW);
    return module == nullptr ? mainProgram : static_cast<void*>(module);
}

}  // namespace

const Win32EmuResourceDirectory* ModuleResources(HINSTANCE module) {
    void* handle = HandleOf(module);
    if (handle == nullptr) {
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(handle, WIN32EMU_RESOURCE_SYMBOL);
    if (symbol == nullptr) {
        return nullptr;
    }
    // dlsym also searches the module's dependencies (for the main program, every global
    // module); another module's resources are not this module's.
    link_map* module_map = nullptr;
    link_map* symbol_map = nullptr;
    Dl_info info{};
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module_map) != 0 || module_map == nullptr ||
        dladdr1(symbol, &info, reinterpret_cast<void**>(&symbol_map), RTLD_DL_LINKMAP) == 0 ||
        symbol_map != module_map) {
        return nullptr;
    }
    auto* directory = static_cast<const Win32EmuResourceDirectory*>(symbol);
    return directory->format == WIN32EMU_RESOURCE_FORMAT ? directory : nullptr;
}

const Win32EmuDialogTemplate* FindDialog(HINSTANCE module, uint16_t id) {
    const Win32EmuResourceDirectory* directory = ModuleResources(module);
    if (directory == nullptr) {
        return nullptr;
    }
    for (uint16_t i = 0; i < directory->dialogCount; ++i) {
        if (directory->dialogs[i].id == id) {
            return &directory->dialogs[i];
        }
    }
    return nullptr;
}

const Win32EmuBitmap* FindBitmap(HINSTANCE module, uint16_t id) {
    const Win32EmuResourceDirectory* directory = ModuleResources(module);
    if (directory == nullptr) {
        return nullptr;
    }
    for (uint16_t i = 0; i < directory->bitmapCount; ++i) {
        if (directory->bitmaps[i].id == id) {
            return &directory->bitmaps[i];
        }
    }
    return nullptr;
}

std::optional<std::string> FindString(HINSTANCE module, uint16_t id) {
    const Win32EmuResourceDirectory* directory = ModuleResources(module);
    if (directory == nullptr || directory->stringCount == 0) {
        return std::nullopt;
    }
    const Win32EmuString* begin = directory->strings;
    const Win32EmuString* end = begin + directory->stringCount;
    const Win32EmuString* found =
        std::lower_bound(begin, end, id, [](const Win32EmuString& s, uint16_t key) { return s.id < key; });
    if (found == end || found->id != id) {
        return std::nullopt;
    }
    return std::string(found->text);
}

const Win32EmuControlTemplate* FindControl(const Win32EmuDialogTemplate& dialog, int32_t id) {
    for (uint16_t i = 0; i < dialog.controlCount; ++i) {
        if (dialog.controls[i].id == id) {
            return &dialog.controls[i];
        }
    }
    return nullptr;
}

std::optional<BitmapShape> ReadBitmapShape(const Win32EmuBitmap& bitmap) {
    const unsigned char* b = bitmap.bytes;
    if (bitmap.size < 54 || b[0] != 'B' || b[1] != 'M') {
        return std::nullopt;
    }
    auto u32 = [b](size_t at) {
        return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
               (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    };
    if (u32(14) < 40) {  // only the Windows 3 header and its successors
        return std::nullopt;
    }
    BitmapShape shape;
    shape.width = static_cast<int32_t>(u32(18));
    auto height = static_cast<int32_t>(u32(22));
    shape.height = height < 0 ? -height : height;
    shape.bitsPerPixel = static_cast<uint16_t>(b[28] | (b[29] << 8));
    shape.compression = u32(30);
    return shape;
}

HINSTANCE ModuleOf(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return nullptr;
    }
    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return nullptr;
    }
    dlclose(handle);  // NOLOAD counted a reference; the module stays loaded by its own
    return static_cast<HINSTANCE>(handle);
}

}  // namespace win32emu

extern "C" {

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0) {
        win32emu::detail::SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = '\0';
    std::optional<std::string> text;
    if (id <= 0xFFFFu) {
        text = win32emu::FindString(instance, static_cast<uint16_t>(id));
    }
    if (!text) {
        win32emu::detail::SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // At most bufferMax - 1 bytes and the NUL, never ending inside a character.
    size_t length = std::min(text->size(), static_cast<size_t>(bufferMax - 1));
    while (length > 0 && length < text->size() && (static_cast<unsigned char>((*text)[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // extern "C"
