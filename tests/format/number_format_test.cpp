// FormatNumber: every style under the attributes that change its text, rounding, limits and
// the values that are not numbers.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "notescore/status.h"
#include "notescore/timedate.h"

namespace notescore {
namespace {

// Checks the text FormatNumber produces from a four-byte format: digits, style, attribute bits and
// a reserved byte. Most tests are tables of NumberCase rows run through ExpectTexts, with a
// separate test for each of the general, fixed, scientific and currency styles. Random bit
// patterns check the general style by reading its text back. The last tests cover refused input,
// which must leave the text alone, and the longest text a format can give.
NumberFormat Fmt(uint8_t digits, uint8_t style, uint8_t attributes = 0, uint8_t reserved = 0) {
    return NumberFormat{{digits, style, attributes, reserved}};
}

struct NumberCase {
    NumberFormat format;
    double value;
    const char* text;
};

// The text starts as a marker word, so a row passes only if the call replaces the string rather
// than appending to it. A bad status ends this helper at that row, while a wrong text is reported
// and the next rows still run.
void ExpectTexts(const NumberCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const NumberCase& c = cases[i];
        std::string text = "untouched";
        ASSERT_EQ(FormatNumber(c.format, c.value, text), 0) << "case " << i << " value " << c.value;
        EXPECT_EQ(text, c.text) << "case " << i << ": digits " << int(c.format.bytes[0]) << " style "
                                << int(c.format.bytes[1]) << " attributes " << int(c.format.bytes[2]);
    }
}

// These are separate bits of the third format byte and are combined with |. All eight combinations
// are run in the length test at the end.
constexpr uint8_t SEP = NUMBER_PUNCTUATED;
constexpr uint8_t PAR = NUMBER_PARENS;
constexpr uint8_t PCT = NUMBER_PERCENT;

// The general style changes to an exponent once the rounded value reaches 1E+15 or falls below
// 0.00001. Percent moves the decimal point before the text is laid out, so -12345.678 becomes
// 1234567.8, then gets its separators, percent sign and parentheses.
TEST(FormatNumberGeneral, ShortestTextToFifteenDigitsAndDigitsIgnored) {
    const NumberCase cases[] = {
        {Fmt(0, 0), 1.5, "1.5"},
        {Fmt(0, 0), 1234567, "1234567"},
        {Fmt(0, 0), 0.1, "0.1"},
        {Fmt(0, 0), 0.1 + 0.2, "0.3"},  // 0.30000000000000004: 15 significant digits at most
        {Fmt(0, 0), 0.1 * 3, "0.3"},
        {Fmt(0, 0), 0.1 + 0.7, "0.8"},  // 0.7999999999999999
        {Fmt(0, 0), 1.0 / 3, "0.333333333333333"},
        {Fmt(0, 0), 2.0 / 3, "0.666666666666667"},
        {Fmt(0, 0), 123456789012345.67, "123456789012346"},
        {Fmt(0, 0), 999999999999999.9, "1E+15"},  // rounds up into the exponent form
        {Fmt(0, 0), 1.0000000000000002, "1"},
        {Fmt(0, 0), 0, "0"},
        {Fmt(0, 0), -0.0, "0"},
        {Fmt(0, 0), -42, "-42"},
        {Fmt(9, 0), 1.5, "1.5"},  // digits mean nothing to general
        {Fmt(0, 0), 100, "100"},
        {Fmt(0, 0), 123456789012345.0, "123456789012345"},  // last plain magnitude
        {Fmt(0, 0), 1e15, "1E+15"},
        {Fmt(0, 0), 1e21, "1E+21"},
        {Fmt(0, 0), 1.5e300, "1.5E+300"},
        {Fmt(0, 0), 0.00001, "0.00001"},  // smallest plain magnitude
        {Fmt(0, 0), 0.0000099, "9.9E-06"},
        {Fmt(0, 0), 1.5e-7, "1.5E-07"},
        {Fmt(0, 0), -2.5e-100, "-2.5E-100"},
        {Fmt(0, 0), 5e-324, "5E-324"},
        {Fmt(0, 0), std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {Fmt(0, 0, SEP), 1234567.25, "1,234,567.25"},
        {Fmt(0, 0, SEP), 123, "123"},
        {Fmt(0, 0, SEP), 1000, "1,000"},
        {Fmt(0, 0, SEP), -123456, "-123,456"},
        {Fmt(0, 0, SEP), 1e21, "1E+21"},  // no separators in an exponent form
        {Fmt(0, 0, PAR), -1.5, "(1.5)"},
        {Fmt(0, 0, PAR), 1.5, "1.5"},
        {Fmt(0, 0, PCT), 0.07, "7%"},  // times 100 on the decimal digits: no 7.000000000000001
        {Fmt(0, 0, PCT), 0.125, "12.5%"},
        {Fmt(0, 0, PCT), 0, "0%"},
        {Fmt(0, 0, SEP | PAR | PCT), -12345.678, "(1,234,567.8%)"},
    };
    ExpectTexts(cases, std::size(cases));
}

// A value of at most 15 significant digits reads back as itself; any other is within half a
// unit of its 15th digit.
TEST(FormatNumberGeneral, EveryTextHoldsFifteenDigitsAtMostAndReadsBackClose) {
    // The fixed seed repeats the same patterns on each run. Drawing raw bits rather than values
    // spreads the cases over both signs and the whole exponent range, including very small
    // numbers; infinities and NaNs are skipped below.
    std::mt19937_64 random(20040601);
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 20000; ++i) {
        const uint64_t pattern = bits(random);
        double value;
        static_assert(sizeof value == sizeof pattern);
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isfinite(value)) {
            continue;
        }
        std::string text;
        ASSERT_EQ(FormatNumber(Fmt(0, 0), value, text), 0);
        double back = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
        // The parse must end exactly at the end of the text, or a stray character after a readable
        // number would go unnoticed.
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        // Without an E, find returns npos and substr keeps the whole text. Cutting at the E keeps
        // exponent digits out of the count.
        const std::string mantissa = text.substr(0, text.find('E'));
        std::string digits;
        for (char c : mantissa) {
            // Leading zeros are not significant and are skipped until the first other digit:
            // 0.00012 counts as two digits. Zeros after that do count.
            if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) {
                digits.push_back(c);
            }
        }
        EXPECT_LE(digits.size(), 15u) << text;
        char shortest[64];
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        // The position of the e is the mantissa's length, from which the sign and the point are
        // taken off. For -1.25e+02 the e is at index 5, which leaves 3 digits.
        const std::size_t shortestDigits = std::string(shortest, end).find('e') - (value < 0 ? 1 : 0) -
                                           (std::string(shortest, end).find('.') == std::string::npos ? 0 : 1);
        if (shortestDigits <= 15) {
            EXPECT_EQ(back, value) << text;
        } else {
            // Half a unit of the 15th digit, plus the rounding of the text back to a double.
            const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 14);
            // For 2/3 the unit is 1e-15: floor(log10) is -1, less 14. The text 0.666666666666667
            // is off by about 3.3e-16, within the half unit. The factor 0.501 and the second term
            // leave room for floating-point error in the check itself.
            EXPECT_LE(std::fabs(back - value), unit * 0.501 + std::fabs(value) * 0x1p-52) << text;
        }
    }
}

TEST(FormatNumberFixed, DecimalsRoundingSeparatorsAndSigns) {
    const NumberCase cases[] = {
        {Fmt(2, 1), 1234.5, "1234.50"},
        {Fmt(0, 1), 2.5, "3"},  // half away from zero, not to even
        {Fmt(0, 1), 3.5, "4"},
        {Fmt(0, 1), -2.5, "-3"},
        {Fmt(0, 1), 0.5, "1"},
        {Fmt(0, 1), 0.49, "0"},
        {Fmt(2, 1), 1.005, "1.01"},  // the decimal text is rounded, not its binary neighbour
        {Fmt(2, 1), 2.675, "2.68"},
        {Fmt(1, 1), 9.96, "10.0"},
        {Fmt(2, 1), 999.995, "1000.00"},
        {Fmt(3, 1), 0.0005, "0.001"},
        {Fmt(3, 1), 0.0004, "0.000"},
        {Fmt(2, 1), 1e-300, "0.00"},
        {Fmt(2, 1), -0.001, "0.00"},  // shows as zero: no sign
        {Fmt(2, 1, PAR), -0.001, "0.00"},
        {Fmt(0, 1), -0.0, "0"},
        {Fmt(4, 1), 0.1, "0.1000"},
        {Fmt(15, 1), 0.1, "0.100000000000000"},
        {Fmt(20, 1), 0.1, "0.100000000000000"},  // digits above 15 read as 15
        {Fmt(255, 1), 1, "1.000000000000000"},
        {Fmt(0, 1, SEP), 1234567.8, "1,234,568"},
        {Fmt(2, 1, SEP), 999.999, "1,000.00"},
        {Fmt(2, 1, SEP), 12345678.901, "12,345,678.90"},
        {Fmt(2, 1, SEP), 0.5, "0.50"},
        {Fmt(2, 1, SEP), -1234.5, "-1,234.50"},
        {Fmt(2, 1, PAR), -1234.5, "(1234.50)"},
        {Fmt(2, 1, SEP | PAR), -1234.5, "(1,234.50)"},
        {Fmt(1, 1, PCT), 0.07, "7.0%"},
        {Fmt(0, 1, PCT), 0.125, "13%"},
        {Fmt(2, 1, PCT), -0.5, "-50.00%"},
        {Fmt(2, 1, PAR | PCT), -0.5, "(50.00%)"},
        {Fmt(0, 1, SEP | PCT), 12345.6, "1,234,560%"},
        {Fmt(2, 1, 0, 0xFF), 1.5, "1.50"},                  // the reserved byte is ignored
        {Fmt(2, 1, 0xF8), 1.5, "1.50"},                     // so are undefined attribute bits
        {Fmt(0, 1), 999999999999999.0, "999999999999999"},  // 15 integer digits stay plain
        {Fmt(0, 1), 999999999999999.5, "1E+15"},            // but not once rounding makes 16
        {Fmt(2, 1), 1e15, "1.00E+15"},
        {Fmt(2, 1, SEP), 1e300, "1.00E+300"},
        {Fmt(2, 1, PAR), -1e300, "(1.00E+300)"},
    };
    ExpectTexts(cases, std::size(cases));
}

TEST(FormatNumberFixed, OverrideBytesReadFixedNoDecimalsWithSeparators) {
    // Written as raw bytes, not through the named constants, so the test also pins their values:
    // no decimals, style 1 and attribute bit 1 for separators. 999.5 shows the order again,
    // rounding to 1000 before the comma is placed.
    const NumberFormat overrideFormat{{0, 1, 1, 0}};
    const NumberCase cases[] = {
        {overrideFormat, 1234567.8, "1,234,568"},
        {overrideFormat, -1234567.8, "-1,234,568"},
        {overrideFormat, 0.4, "0"},
        {overrideFormat, 999.5, "1,000"},
        {overrideFormat, 42, "42"},
    };
    ExpectTexts(cases, std::size(cases));
}

// The digits byte counts decimals of the mantissa, and the exponent has a sign and at least two
// digits. Percent still multiplies by 100 here, so 0.5 becomes 50 and prints as 5.0E+01%.
TEST(FormatNumberScientific, MantissaDecimalsAndExponentForms) {
    const NumberCase cases[] = {
        {Fmt(2, 2), 123456, "1.23E+05"},
        {Fmt(2, 2), 1.235, "1.24E+00"},  // half away from zero on the decimal text
        {Fmt(2, 2), -1.235, "-1.24E+00"},
        {Fmt(2, 2), 0.000123456, "1.23E-04"},
        {Fmt(0, 2), 123456, "1E+05"},
        {Fmt(0, 2), 5, "5E+00"},
        {Fmt(1, 2), 9.96, "1.0E+01"},  // rounding carries into the exponent
        {Fmt(2, 2), 9.999e99, "1.00E+100"},
        {Fmt(2, 2), 1e300, "1.00E+300"},
        {Fmt(2, 2), 2.5e-308, "2.50E-308"},
        {Fmt(3, 2), 0, "0.000E+00"},
        {Fmt(3, 2), -0.0, "0.000E+00"},
        {Fmt(4, 2), 1, "1.0000E+00"},
        {Fmt(2, 2), 1e-5, "1.00E-05"},
        {Fmt(2, 2, SEP), 123456, "1.23E+05"},  // separators do not apply
        {Fmt(2, 2, PAR), -123456, "(1.23E+05)"},
        {Fmt(1, 2, PCT), 0.5, "5.0E+01%"},
    };
    ExpectTexts(cases, std::size(cases));
}

// The minus sign goes before the dollar sign, and parentheses enclose it. Too large an amount
// keeps its symbol in the exponent form, and -0.004 rounds to zero and so prints without a sign.
TEST(FormatNumberCurrency, SymbolDecimalsSeparatorsAndNegatives) {
    const NumberCase cases[] = {
        {Fmt(2, 3), 1234.5, "$1234.50"},
        {Fmt(2, 3, SEP), 1234.5, "$1,234.50"},
        {Fmt(0, 3, SEP), 1234567.5, "$1,234,568"},
        {Fmt(2, 3), -1234.5, "-$1234.50"},
        {Fmt(2, 3, SEP | PAR), -1234.5, "($1,234.50)"},
        {Fmt(2, 3), 0, "$0.00"},
        {Fmt(2, 3), -0.004, "$0.00"},
        {Fmt(2, 3, PCT), 0.5, "$0.50"},  // a currency amount is not a ratio: percent is ignored
        {Fmt(2, 3, SEP), 1e20, "$1.00E+20"},
    };
    ExpectTexts(cases, std::size(cases));
}

TEST(FormatNumberErrors, NotANumberAndUnknownStyle) {
    // Every style refuses these three values with the same status, including general, which has no
    // decimals to round.
    const double notNumbers[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
    for (uint8_t style = 0; style <= 3; ++style) {
        for (double value : notNumbers) {
            std::string text = "untouched";
            EXPECT_EQ(FormatNumber(Fmt(2, style), value, text), ERR_NUMBER_INVALID) << int(style);
            EXPECT_EQ(text, "untouched");
        }
    }
    // The braces make every list element a uint8_t, which the deduced list type requires. Styles 0
    // to 3 are defined, so 4 is the first unknown one.
    for (uint8_t style : {uint8_t{4}, uint8_t{5}, uint8_t{0xFF}}) {
        std::string text = "untouched";
        EXPECT_EQ(FormatNumber(Fmt(2, style), 1.0, text), ERR_NUMBER_FORMAT) << int(style);
        EXPECT_EQ(text, "untouched");
    }
}

TEST(FormatNumberLimits, NoTextIsLongerThan38Characters) {
    // The widest plain forms (15 integer digits, before and after the percent shift), the
    // widest exponents and the longest shortest forms.
    const double values[] = {-999999999999999.4,
                             -9999999999999.994,
                             -1.7976931348623157e308,
                             -2.2250738585072014e-308,
                             -0.000012345678901234567,
                             -123456789012345.67,
                             -5e-324};
    // 16 goes one past the largest digit count that has an effect, so the clamp to 15 is covered
    // as well.
    for (uint8_t digits = 0; digits <= 16; ++digits) {
        for (uint8_t style = 0; style <= 3; ++style) {
            for (uint8_t attributes = 0; attributes < 8; ++attributes) {
                for (double value : values) {
                    std::string text;
                    ASSERT_EQ(FormatNumber(Fmt(digits, style, attributes), value, text), 0);
                    // The limit is reached by ($999,999,999,999,999.400000000000000): 15 digits, 4
                    // commas, a point and 15 decimals make 35, and the dollar sign and two
                    // parentheses make 38. A fixed percentage in parentheses gets there too, with
                    // the percent sign in place of the dollar.
                    EXPECT_LE(text.size(), 38u) << text;
                }
            }
        }
    }
}

}  // namespace
}  // namespace notescore
