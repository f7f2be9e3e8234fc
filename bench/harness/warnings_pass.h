// The load's warnings timed apart from the load, in a process of their own: the index of the
// item names and the warnings made with it, as the host makes them (the lines capped).
#pragma once

#include <string>

namespace bench {

struct WarningsPassResult {
    bool ok = false;
    std::string why;
    double loadSeconds = 0;
    double passSeconds = 0;  // the index and the warnings
    std::size_t lines = 0;
};

WarningsPassResult RunWarningsPass(const std::string& description);

// "load=... pass=... lines=...", and back.
std::string WarningsPassText(const WarningsPassResult& result);
WarningsPassResult ParseWarningsPassText(const std::string& text);

}  // namespace bench
