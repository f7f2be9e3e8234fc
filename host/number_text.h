// Counts as the host writes them for people: 1234567 -> "1,234,567".
#pragma once

#include <string>

namespace host {

inline std::string Grouped(unsigned long long value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

}  // namespace host
