// Runs one program and measures it from the outside: wall time from start to exit and the
// peak resident memory the kernel reports for it.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    int exitStatus = -1;  // -1 when it did not exit normally
    double seconds = 0;
    double peakMiB = 0;
    std::string out;  // standard output, when no output file was given
};

// Standard output goes to outputPath ("" to capture it in out), standard error to errorPath
// ("" for /dev/null). Standard input is /dev/null.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& outputPath = "",
                  const std::string& errorPath = "");

std::string ReadFile(const std::string& path);

}  // namespace bench
