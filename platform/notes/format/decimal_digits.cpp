// Decimal digits of doubles from std::to_chars' shortest form, which reads the same on every
// platform (printf's exponent forms do not).
#include "decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace notescore::detail {
namespace {

void Trim(DecimalDigits& number) {
    const std::size_t last = number.digits.find_last_not_of('0');
    if (last == std::string::npos) {
        number.digits.clear();
        number.point = 0;
        return;
    }
    number.digits.erase(last + 1);
}

// Keeps the first `keep` digits, rounding on the digit after them.
void KeepDigits(DecimalDigits& number, int keep) {
    if (number.IsZero() || keep >= static_cast<int>(number.digits.size())) {
        return;
    }
    if (keep < 0) {
        number.digits.clear();
        number.point = 0;
        return;
    }
    const bool up = number.digits[static_cast<std::size_t>(keep)] >= '5';
    number.digits.erase(static_cast<std::size_t>(keep));
    if (up) {
        std::size_t i = number.digits.size();
        while (i > 0 && number.digits[i - 1] == '9') {
            number.digits[--i] = '0';
        }
        if (i == 0) {
            // 9.99 -> 10.0: one more integer digit.
            number.digits.insert(number.digits.begin(), '1');
            ++number.point;
        } else {
            ++number.digits[i - 1];
        }
    }
    Trim(number);
}

// Most values a view shows are whole or have a few decimals: 12, 998.75, 0.05. Such a value
// is read here without the general conversion. At the fewest decimals k for which some
// k-decimal number reads back as the value, there is only one (the value's spacing times
// 10^k is far below 1 under 2^32), it is the scaled value rounded, and no number of fewer
// significant digits reads back: so its digits are the shortest, as the general conversion
// would give them. False when the value has more decimals or is too large. (Every build's
// core computes in 53-bit doubles: SSE2, never the x87 stack.)
bool FewDecimalsDigits(double magnitude, DecimalDigits& number) {
    static const double kScales[] = {1, 10, 100, 1000, 10000};
    for (int k = 0; k < 5; ++k) {
        const double scaled = magnitude * kScales[k];
        if (!(scaled < 4294967295.0)) {
            return false;
        }
        const auto whole = static_cast<uint32_t>(scaled + 0.5);
        if (whole == 0 || static_cast<double>(whole) / kScales[k] != magnitude) {
            continue;
        }
        char text[10];
        int length = 0;
        for (uint32_t rest = whole; rest != 0; rest /= 10) {
            text[length++] = static_cast<char>('0' + rest % 10);
        }
        number.point = length - k;
        int first = 0;
        while (text[first] == '0') {
            ++first;  // trailing zeros of the number, as the digits are still reversed
        }
        number.digits.assign(text + first, text + length);
        std::reverse(number.digits.begin(), number.digits.end());
        return true;
    }
    return false;
}

}  // namespace

DecimalDigits ShortestDigits(double value) {
    DecimalDigits number;
    if (value == 0.0) {
        return number;
    }
    if (FewDecimalsDigits(std::abs(value), number)) {
        return number;
    }
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, std::abs(value), std::chars_format::scientific);
    const char* end = result.ptr;
    const char* p = text;
    // d[.ddd]e(+|-)xx
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            number.digits.push_back(*p);
        }
    }
    int exponent = 0;
    if (p != end) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-') {
            ++p;
        }
        for (; p != end; ++p) {
            exponent = exponent * 10 + (*p - '0');
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    number.point = exponent + 1;
    Trim(number);
    return number;
}

void RoundToDecimals(DecimalDigits& number, int decimals) {
    KeepDigits(number, number.point + decimals);
}

void RoundToSignificant(DecimalDigits& number, int count) {
    KeepDigits(number, count);
}

}  // namespace notescore::detail
