// The shortest digits of a double: whole numbers and numbers of few decimals, read without
// the general conversion, give exactly the digits the general conversion gives.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "decimal_digits.h"

using notescore::detail::DecimalDigits;
using notescore::detail::ShortestDigits;

namespace {

// The digits and point of |value| from std::to_chars' shortest scientific form.
std::string Reference(double value) {
    if (value == 0.0) {
        return "0";
    }
    char text[64];
    const char* end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific).ptr;
    std::string digits;
    const char* p = text;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.') {
            digits += *p;
        }
    }
    int exponent = std::stoi(std::string(p + 1, end));
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    return digits + "e" + std::to_string(exponent + 1);
}

std::string Shortest(double value) {
    DecimalDigits number = ShortestDigits(value);
    return number.IsZero() ? "0" : number.digits + "e" + std::to_string(number.point);
}

TEST(ShortestDigits, KnownValues) {
    const struct {
        double value;
        const char* digits;
    } cases[] = {
        {1234.5, "12345e4"},
        {0.05, "5e-1"},
        {1000, "1e4"},
        {998.75, "99875e3"},
        {-7, "7e1"},
        {0.1, "1e0"},
        {0.3, "3e0"},
        {0.1 + 0.2, "30000000000000004e0"},
        {4294967295.0, "4294967295e10"},
        {4294967296.0, "4294967296e10"},
        {0.0001, "1e-3"},
        {0.00001, "1e-4"},
        {123456.7891, "1234567891e6"},
        {1e-300, "1e-299"},
        {0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shortest(c.value), c.digits) << c.value;
        EXPECT_EQ(Shortest(c.value), Reference(c.value)) << c.value;
    }
}

// Values of up to six decimals across the whole range of the short path and past it, and
// the doubles next to each, on both sides of zero.
TEST(ShortestDigits, FewDecimalsAgreeWithTheGeneralConversion) {
    std::mt19937_64 random(20261222);
    std::vector<uint64_t> wholes = {0, 1, 9, 10, 99, 100, 4294967295u, 4294967296u, 42949672950u, 429496729500000u};
    for (int i = 0; i < 20000; ++i) {
        wholes.push_back(random() >> (random() % 64));
    }
    for (uint64_t whole : wholes) {
        for (int decimals = 0; decimals <= 6; ++decimals) {
            const double value = static_cast<double>(whole) / std::pow(10.0, decimals);
            for (double v : {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300), -value}) {
                ASSERT_EQ(Shortest(v), Reference(v)) << v << " (" << whole << " / 10^" << decimals << ")";
            }
        }
    }
}

}  // namespace
