// Internal: a finite double as decimal digits, and rounding on those digits.
#pragma once

#include <string>

namespace notescore::detail {

// |value| = 0.d1 d2 d3 ... x 10^point; digits has no leading or trailing zeros and is empty
// for zero. 1234.5 is {"12345", 4}; 0.05 is {"5", -1}.
struct DecimalDigits {
    std::string digits;
    int point = 0;
    bool IsZero() const { return digits.empty(); }
};

// The shortest decimal digits that read back as the same double (sign dropped). The value
// must be finite.
DecimalDigits ShortestDigits(double value);

// Keeps `decimals` digits after the decimal point, rounding half away from zero.
void RoundToDecimals(DecimalDigits& number, int decimals);
// Keeps `count` significant digits (count >= 1), rounding half away from zero.
void RoundToSignificant(DecimalDigits& number, int count);

}  // namespace notescore::detail
