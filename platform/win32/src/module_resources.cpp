// Finding a module's resources: the resource file the module carries (exported under
// WIN32EMU_RESOURCE_FILE), read once per module and kept while the process runs. A module
// whose file is malformed has no resources, and says why. LoadStringA reads the strings.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "emu_state.h"
#include "win32emu/resources.h"

namespace win32emu {
namespace {

// Null stands for the main program, as a null HINSTANCE does on Windows. Its handle is opened once
// and never closed, so it stays valid for the whole process.
void* HandleOf(HINSTANCE module) {
    static void* const mainProgram = dlopen(nullptr, RTLD_NOW);
    return module == nullptr ? mainProgram : static_cast<void*>(module);
}

// The address of a symbol of the module itself: dlsym also searches the module's
// dependencies (for the main program, every global module), and another module's
// resources are not this module's.
const void* OwnSymbol(void* handle, const char* name) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        return nullptr;
    }
    link_map* moduleMap = nullptr;
    link_map* symbolMap = nullptr;
    Dl_info info{};
    // Compares the link map of the handle with that of the object that defines the symbol. The two
    // calls report failure in opposite ways, dlinfo with nonzero and dladdr1 with 0. Any failure
    // counts as not found.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &moduleMap) != 0 || moduleMap == nullptr ||
        dladdr1(symbol, &info, reinterpret_cast<void**>(&symbolMap), RTLD_DL_LINKMAP) == 0 || symbolMap != moduleMap) {
        return nullptr;
    }
    return symbol;
}

// Holds either a file and an empty error, or no file and the reason it was refused.
struct Loaded {
    std::unique_ptr<ResourceFile> file;
    std::string error;
};

// Keyed by the bytes' address: a module loaded again at the same handle is read again.
std::map<const void*, Loaded>& Cache() {
    // A map keeps its elements in place when others are added. LoadedFor hands out pointers to
    // them, and open dialogs point at templates inside the files.
    static std::map<const void*, Loaded> cache;
    return cache;
}

// Null when the module carries no resource file.
const Loaded* LoadedFor(HINSTANCE module) {
    void* handle = HandleOf(module);
    if (handle == nullptr) {
        return nullptr;
    }
    auto* bytes = static_cast<const uint8_t*>(OwnSymbol(handle, WIN32EMU_SYMBOL_NAME(WIN32EMU_RESOURCE_FILE)));
    auto* size = static_cast<const uint32_t*>(OwnSymbol(handle, WIN32EMU_SYMBOL_NAME(WIN32EMU_RESOURCE_FILE_SIZE)));
    // Data without a size, or a size without data, counts as no resource file, which is not an
    // error.
    if (bytes == nullptr || size == nullptr) {
        return nullptr;
    }
    auto found = Cache().find(bytes);
    // A refused file is found here as well, so it is not read again and gives the same reason each
    // time.
    if (found != Cache().end()) {
        return &found->second;
    }
    Loaded loaded;
    std::string why;
    loaded.file = ResourceFile::Read(bytes, *size, why);
    if (loaded.file == nullptr) {
        Dl_info info{};
        std::string path = dladdr(bytes, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "the module";
        loaded.error = "the resource file of " + path + " is refused, " + why;
    }
    return &Cache().emplace(bytes, std::move(loaded)).first->second;
}

}  // namespace

// Null both when the module carries no file and when its file was refused; ModuleResourceError
// tells the two apart.
const ResourceFile* ModuleResourceFile(HINSTANCE module) {
    const Loaded* loaded = LoadedFor(module);
    return loaded != nullptr ? loaded->file.get() : nullptr;
}

std::string ModuleResourceError(HINSTANCE module) {
    const Loaded* loaded = LoadedFor(module);
    return loaded != nullptr ? loaded->error : std::string();
}

const Win32EmuResourceDirectory* ModuleResources(HINSTANCE module) {
    const ResourceFile* file = ModuleResourceFile(module);
    return file != nullptr ? &file->Directory() : nullptr;
}

const ResourceRecord* FindModuleResource(HINSTANCE module, const ResourceId& type, const ResourceId& name) {
    const ResourceFile* file = ModuleResourceFile(module);
    return file != nullptr ? file->Find(type, name) : nullptr;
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
    // The binary search needs the strings sorted by ascending id. It stops at the first id not
    // below the key: with 3, 7 and 9, a search for 8 stops at 9, so the id has to be compared once
    // more.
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
    // Values are put together byte by byte, low byte first, so neither the machine's byte order
    // nor the alignment of the data matters. Neither lambda may be called before the null and size
    // test below.
    auto u16 = [b](size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); };
    auto u32 = [b](size_t at) {
        return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
               (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    };
    // Twelve bytes cover the header size and the whole of the smallest header, whose last field
    // ends at byte 11.
    if (b == nullptr || bitmap.size < 12) {
        return std::nullopt;
    }
    BitmapShape shape;
    uint32_t headerSize = u32(0);
    // The 12-byte core header has 16-bit dimensions and no compression field, so compression keeps
    // its default.
    if (headerSize == 12) {
        shape.width = u16(4);
        shape.height = u16(6);
        shape.bitsPerPixel = u16(10);
        return shape;
    }
    // Both the declared and the actual size must reach 40 bytes, because the fields read below lie
    // inside that header, up to byte 19.
    if (headerSize < 40 || bitmap.size < 40) {
        return std::nullopt;
    }
    shape.width = static_cast<int32_t>(u32(4));
    auto height = static_cast<int32_t>(u32(8));
    // A negative height marks rows stored from the top down. Only the size is reported, so -64
    // becomes 64.
    shape.height = height < 0 ? -height : height;
    shape.bitsPerPixel = u16(14);
    shape.compression = u32(16);
    return shape;
}

HINSTANCE ModuleOf(const void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return nullptr;
    }
    // RTLD_NOLOAD yields a handle only for a module that is already loaded, so asking about an
    // address never loads anything.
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
    // Terminated at once, so that the failures below leave an empty string in the buffer.
    buffer[0] = '\0';
    if (!win32emu::ModuleResourceError(instance).empty()) {
        win32emu::detail::SetError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    std::optional<std::string> text;
    // A larger id would lose its upper bits in the cast and find another string: 0x10005 would
    // become 5.
    if (id <= 0xFFFFu) {
        text = win32emu::FindString(instance, static_cast<uint16_t>(id));
    }
    if (!text) {
        win32emu::detail::SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // At most bufferMax - 1 bytes and the NUL, never ending inside a character.
    size_t length = std::min(text->size(), static_cast<size_t>(bufferMax - 1));
    // Steps back while the first byte cut off is a UTF-8 continuation byte. For the bytes 61 C3 A9
    // and a bufferMax of 3, length starts at 2; A9 is a continuation, so it drops to 1, and C3
    // stops the loop. The buffer gets "a" and the result is 1. A text that fits whole is not
    // shortened.
    while (length > 0 && length < text->size() && (static_cast<unsigned char>((*text)[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(buffer, text->data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

}  // extern "C"
