// Decimal digits of doubles from std::to_chars' shortest form, which reads the same on every
// platform (printf's exponent forms do not).
#include "decimal_digits.h"

#include <charconv>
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

}  // namespace

DecimalDigits ShortestDigits(double value) {
    DecimalDigits number;
    if (value == 0.0) {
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
