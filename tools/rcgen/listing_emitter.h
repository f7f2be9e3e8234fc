// Writes the lines windres prints for these resources when it decompiles a module
// (windres -i module -O rc), so that a check can find every dialog, control, string and
// version value of the script in the Windows DLL.
#pragma once

#include <string>

#include "rc_model.h"

namespace rcgen {

std::string EmitWindresListing(const Script& script);

}  // namespace rcgen
