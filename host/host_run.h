// One run of the host: from the command line to the exit status.
#pragma once

#include <string>
#include <vector>

namespace host {

int RunHost(const std::string& program, const std::vector<std::string>& args);

}  // namespace host
