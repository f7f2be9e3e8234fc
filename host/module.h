// Loading the filter as the client loads it: the platform's module loader, the load-time
// entry, and the exports by name. Each platform has its own module_<platform>.cpp.
#pragma once

#include <string>

namespace host {

// The filter's file name, as the build names the library (tabulor.so, or tabulor.dll).
inline constexpr const char* kFilterFileName = TABULOR_FILTER_FILE;

// Where the host finds the filter by default: beside its own executable (on Windows, in the
// build's product folder next to the stand-ins' folder).
std::string DefaultFilterPath();

// Loads the module and runs its load-time entry as the loader would. Null, with the
// loader's reason in why, when it cannot be loaded.
void* LoadFilterModule(const std::string& path, std::string& why);

// After LoadFilterModule failed: true when the loader ran out of memory, not because of the
// file (the loader's own reason may then name the file wrongly).
bool LoaderRanOutOfMemory();

// The address of an export by name; null, with the reason in why, when there is none.
void* FindExport(void* module, const char* name, std::string& why);

// Runs the unload entry and releases the module.
void UnloadFilterModule(void* module);

}  // namespace host
