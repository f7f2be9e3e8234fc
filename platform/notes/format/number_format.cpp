// Numbers as text under a NumberFormat (layout and examples in notescore/timedate.h). All
// digits come from decimal_digits, so the text is the same on every platform and no locale
// is consulted.
#include <algorithm>
#include <cmath>

#include "decimal_digits.h"
#include "notescore/status.h"
#include "notescore/timedate.h"
#include "number_text.h"

namespace notescore {
namespace {

using detail::DecimalDigits;

// The plain form keeps every integer digit a double holds honestly; beyond that fixed and
// currency switch to scientific.
constexpr int MAX_PLAIN_INTEGER_DIGITS = 15;
// General writes plain decimals for 1E-05 <= |x| < 1E+15.
constexpr int GENERAL_MIN_EXPONENT = -5;
// General shows at most 15 significant digits, as many as every double holds honestly:
// 0.1 * 3 (0.30000000000000004) shows as "0.3".
constexpr int GENERAL_SIGNIFICANT_DIGITS = 15;
constexpr int GENERAL_MAX_EXPONENT = 14;

// Positions outside the stored digits read as zeros, which pads on both sides. For 0.05, {"5",
// -1}, the first decimal asks for index -1 and gets '0', the second asks for index 0 and gets '5'.
char DigitAt(const DecimalDigits& number, int index) {
    if (index < 0 || index >= static_cast<int>(number.digits.size())) {
        return '0';
    }
    return number.digits[static_cast<std::size_t>(index)];
}

// Integer part, then "." and exactly `decimals` digits when decimals > 0.
std::string PlainText(const DecimalDigits& number, int decimals, bool separators) {
    std::string text;
    // A value below 1 has a point of 0 or less but still shows one integer digit, the 0 before the
    // decimal point.
    const int integerDigits = number.IsZero() ? 1 : std::max(number.point, 1);
    for (int i = 0; i < integerDigits; ++i) {
        // Counts the digits still to come: 1234567 gets commas before i = 1 (six left) and i = 4
        // (three left).
        if (separators && i > 0 && (integerDigits - i) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(number.IsZero() ? '0' : DigitAt(number, number.point - integerDigits + i));
    }
    if (decimals > 0) {
        text.push_back('.');
        for (int i = 0; i < decimals; ++i) {
            text.push_back(DigitAt(number, number.point + i));
        }
    }
    return text;
}

// d.dddE+NN: one digit, `decimals` more, "E", sign, at least two exponent digits.
std::string ScientificText(const DecimalDigits& number, int decimals) {
    std::string text;
    text.push_back(DigitAt(number, 0));
    if (decimals > 0) {
        text.push_back('.');
        for (int i = 1; i <= decimals; ++i) {
            text.push_back(DigitAt(number, i));
        }
    }
    // The digits stand for 0.d1d2..., while the text shows d1 before the point, hence one less:
    // 1234.5 has point 4 and is written with E+03.
    const int exponent = number.IsZero() ? 0 : number.point - 1;
    text.push_back('E');
    text.push_back(exponent < 0 ? '-' : '+');
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    if (magnitude.size() < 2) {
        text.push_back('0');
    }
    text += magnitude;
    return text;
}

// Works on its own copy. One more significant digit than decimals is kept, for the digit before
// the point. Rounding may raise the exponent: 9.96 with one decimal becomes {"1", 2} and reads
// 1.0E+01.
std::string ScientificWithDecimals(DecimalDigits number, int decimals) {
    if (!number.IsZero()) {
        detail::RoundToSignificant(number, decimals + 1);
    }
    return ScientificText(number, decimals);
}

std::string ShortestScientific(const DecimalDigits& number) {
    const int decimals = number.IsZero() ? 0 : static_cast<int>(number.digits.size()) - 1;
    return ScientificText(number, decimals);
}

struct Body {
    std::string text;
    bool zero = false;  // the text shows a zero value, which takes no sign
};

// Shows the shortest digits without rounding. The scientific flag forces the exponent form even
// where plain decimals would do; FormatNumberWithin sets it on its second try.
Body GeneralBody(const DecimalDigits& number, bool separators, bool scientific) {
    if (number.IsZero()) {
        return {"0", true};
    }
    const int exponent = number.point - 1;
    if (scientific || exponent < GENERAL_MIN_EXPONENT || exponent > GENERAL_MAX_EXPONENT) {
        return {ShortestScientific(number), false};
    }
    // As many decimals as there are digits after the point: 1234.5 gives 5 - 4 = 1, 0.05 gives 1 +
    // 1 = 2, and 1200, {"12", 4}, gives 0.
    const int decimals = std::max(0, static_cast<int>(number.digits.size()) - number.point);
    return {PlainText(number, decimals, separators), false};
}

Body FixedBody(const DecimalDigits& exact, int decimals, bool separators, bool scientific) {
    DecimalDigits rounded = exact;
    // Rounding comes before the choice of form because it can add an integer digit:
    // 999999999999999.9 without decimals becomes 1E+15, which has 16 digits and goes to
    // scientific.
    detail::RoundToDecimals(rounded, decimals);
    if (scientific || rounded.point > MAX_PLAIN_INTEGER_DIGITS) {
        // Starts again from the exact digits, so the value is not rounded twice. Zero is judged on
        // them too: -0.001 with two decimals is 0.00 in plain form but -1.00E-03 here.
        return {ScientificWithDecimals(exact, decimals), exact.IsZero()};
    }
    return {PlainText(rounded, decimals, separators), rounded.IsZero()};
}

Status Format(const NumberFormat& format, double number, bool scientific, std::string& out) {
    if (!std::isfinite(number)) {
        return ERR_NUMBER_INVALID;
    }
    const uint8_t style = format.bytes[1];
    if (style > NUMBER_CURRENCY) {
        return ERR_NUMBER_FORMAT;
    }
    const int digits = std::min<int>(format.bytes[0], NUMBER_MAX_DIGITS);
    const uint8_t attributes = format.bytes[2];
    const bool separators = (attributes & NUMBER_PUNCTUATED) != 0;
    const bool parens = (attributes & NUMBER_PARENS) != 0;
    const bool percent = (attributes & NUMBER_PERCENT) != 0 && style != NUMBER_CURRENCY;

    DecimalDigits value = detail::ShortestDigits(number);
    if (percent && !value.IsZero()) {
        value.point += 2;  // times 100, exactly, on the decimal digits
    }
    Body body;
    switch (style) {
        case NUMBER_GENERAL:
            detail::RoundToSignificant(value, GENERAL_SIGNIFICANT_DIGITS);
            body = GeneralBody(value, separators, scientific);
            break;
        case NUMBER_SCIENTIFIC: body = {ScientificWithDecimals(value, digits), value.IsZero()}; break;
        default:  // fixed and currency
            body = FixedBody(value, digits, separators, scientific);
            break;
    }
    std::string text;
    const bool negative = std::signbit(number) && !body.zero;
    if (negative) {
        text.push_back(parens ? '(' : '-');
    }
    if (style == NUMBER_CURRENCY) {
        text.push_back('$');
    }
    text += body.text;
    if (percent) {
        text.push_back('%');
    }
    if (negative && parens) {
        text.push_back(')');
    }
    out = std::move(text);
    return 0;
}

}  // namespace

Status FormatNumber(const NumberFormat& format, double number, std::string& out) {
    return Format(format, number, false, out);
}

namespace detail {

Status FormatNumberWithin(const NumberFormat& format, double number, std::size_t maxLength, std::string& out) {
    std::string text;
    if (Status status = Format(format, number, false, text)) {
        return status;
    }
    if (text.size() > maxLength) {
        // The status can be ignored: the same format and number passed the checks in the first
        // call, and the scientific flag plays no part in them. The new text replaces the old one.
        Format(format, number, true, text);
        if (text.size() > maxLength) {
            text.resize(maxLength);
        }
    }
    out = std::move(text);
    return 0;
}

}  // namespace detail
}  // namespace notescore
