// Host side of the headless layer: a module's generated resources, found through the
// module's instance handle, for tests and for the host's rendering of dialogs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "win32emu/resource_directory.h"

namespace win32emu {

// The resources the module carries; null when it carries none (or in another layout).
// A null instance names the main program.
WINUSERAPI const Win32EmuResourceDirectory* ModuleResources(HINSTANCE module);

WINUSERAPI const Win32EmuDialogTemplate* FindDialog(HINSTANCE module, uint16_t id);
WINUSERAPI const Win32EmuBitmap* FindBitmap(HINSTANCE module, uint16_t id);
WINUSERAPI std::optional<std::string> FindString(HINSTANCE module, uint16_t id);

// A control of a template by id; null when the template has none (the first one for -1).
WINUSERAPI const Win32EmuControlTemplate* FindControl(const Win32EmuDialogTemplate& dialog, int32_t id);

struct BitmapShape {
    int32_t width = 0;
    int32_t height = 0;  // positive whatever the row order
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
};
// The shape a .bmp file's headers declare; empty when they are not a BMP's.
WINUSERAPI std::optional<BitmapShape> ReadBitmapShape(const Win32EmuBitmap& bitmap);

// The instance handle of the loaded module that holds `address` (a function or data of
// it), as its loader knows it: what the host gives DllMain when it loads the module.
WINUSERAPI HINSTANCE ModuleOf(const void* address);

}  // namespace win32emu
