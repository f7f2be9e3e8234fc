// Pictures of windows as they are painted, for the driver's shot step.
#pragma once

#include <windows.h>

#include <string>

namespace host {

// Saves the window, frame and caption included, as a 24-bit BMP file; false with the reason.
// Call it on the thread that owns the window.
bool SaveWindowPicture(HWND window, const std::string& path, std::string& why);

}  // namespace host
