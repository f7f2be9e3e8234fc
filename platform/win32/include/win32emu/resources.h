// Host side of the headless layer: a module's resources, read from the resource file the
// module carries and found through its instance handle, for the dialog manager, for tests
// and for the host's rendering of dialogs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "win32emu/resource_directory.h"
#include "win32emu/resource_file.h"

namespace win32emu {

// The module's resource file, read and checked on first use; null when the module carries
// none or carries a malformed one. A null instance names the main program.
WINUSERAPI const ResourceFile* ModuleResourceFile(HINSTANCE module);
// Why the module's resource file was refused ("the resource file of PATH is refused, at
// byte N (0xN): what is wrong"); empty when it was read or there is none.
WINUSERAPI std::string ModuleResourceError(HINSTANCE module);

// The decoded resources of the module; null when it has none (or they were refused).
WINUSERAPI const Win32EmuResourceDirectory* ModuleResources(HINSTANCE module);

// A resource of the module by type and name, as FindResource finds it.
WINUSERAPI const ResourceRecord* FindModuleResource(HINSTANCE module, const ResourceId& type, const ResourceId& name);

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
// The shape a bitmap's info header declares; empty when it is not one.
WINUSERAPI std::optional<BitmapShape> ReadBitmapShape(const Win32EmuBitmap& bitmap);

// The instance handle of the loaded module that holds `address` (a function or data of
// it), as its loader knows it: what the host gives DllMain when it loads the module.
WINUSERAPI HINSTANCE ModuleOf(const void* address);

}  // namespace win32emu
