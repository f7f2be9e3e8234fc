// Writes a Script as C++ data: the module's Win32EmuResourceDirectory, exported under
// WIN32EMU_RESOURCE_SYMBOL, for the headless dialog manager to find through the module.
#pragma once

#include <string>

#include "rc_model.h"

namespace rcgen {

std::string EmitCpp(const Script& script, const std::string& sourceName);

}  // namespace rcgen
