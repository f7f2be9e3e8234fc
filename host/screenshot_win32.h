// Pictures of windows as they stand on the screen, for the driver's shot step.
#pragma once

#include <windows.h>

#include <string>

namespace host {

// Saves the window, frame and caption included, as a 24-bit BMP file; false with the reason.
bool SaveWindowPicture(HWND window, const std::string& path, std::string& why);

}  // namespace host
