// Reading @Text's format codes. Each family is read on its own; a code of the other family
// is a mistake for that value (S is scientific for a number, the show code for a time).
#include "format_codes.h"

#include "notescore/timedate.h"

namespace notescore::formula {
namespace {

// Turns the code string of @Text into the format settings for a number or a time, or into a
// message that names the mistake. Both readers walk the string once from left to right, fold
// letters to upper case, pass over spaces and collect into locals, so out is written only after
// the whole string has been read. The compile-time check tries the number reader first and the
// time reader after it, and drops the formats they give.
constexpr const char* kSupported =
    "number codes are G, F, S, C, \",\", \"%\", \"()\" and 0 to 15 decimals (\"C2\", \",F2\"), time codes "
    "D0 to D3, T0, T1, S0 to S2, Z0 and Z1 (\"D0S0\", \"T1\"); docs/formulas.md lists them";

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// at must lie within codes, since substr throws past the end; both readers pass the index of a
// character they have already read.
std::string Unknown(std::string_view codes, std::size_t at) {
    return "\"" + std::string(codes.substr(at, 1)) + "\" in \"" + std::string(codes) +
           "\" is not a format code of @Text: " + kSupported;
}

}  // namespace

// The order of codes does not matter: "F2," and ",2F" give the same format. A repeated attribute
// such as ",," sets the same bit again, while a second style or a second group of digits is
// refused.
bool ReadNumberCodes(std::string_view codes, NumberFormat& out, std::string& why) {
    char style = 0;
    int decimals = -1;
    uint8_t attributes = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char c = Upper(codes[i]);
        if (c == ' ') {
            continue;
        }
        if (c == 'G' || c == 'F' || c == 'S' || c == 'C') {
            if (style != 0) {
                why = "\"" + std::string(codes) + "\" names two number styles; @Text takes one of G, F, S and C";
                return false;
            }
            style = c;
        } else if (IsDigit(c)) {
            // Takes the digits that stand together as one number. The loop stops once n passes the
            // maximum, so a long run cannot overflow: "1234" stops at n = 123 and is refused
            // below.
            std::size_t end = i;
            int n = 0;
            while (end < codes.size() && IsDigit(codes[end]) && n <= NUMBER_MAX_DIGITS) {
                n = n * 10 + (codes[end] - '0');
                ++end;
            }
            if (decimals >= 0 || n > NUMBER_MAX_DIGITS) {
                why = "\"" + std::string(codes) + "\": @Text shows 0 to 15 decimals, given once";
                return false;
            }
            decimals = n;
            // The loop's own ++i then lands on the first character after the digits.
            i = end - 1;
        } else if (c == ',') {
            attributes |= NUMBER_PUNCTUATED;
        } else if (c == '%' || c == 'P') {
            attributes |= NUMBER_PERCENT;
        } else if (c == '(' && i + 1 < codes.size() && codes[i + 1] == ')') {
            // The two brackets must touch: "( )" is refused, although spaces are skipped between
            // other codes.
            attributes |= NUMBER_PARENS;
            ++i;
        } else {
            why = Unknown(codes, i);
            return false;
        }
    }
    uint8_t numberStyle = NUMBER_GENERAL;
    switch (style) {
        case 'F': numberStyle = NUMBER_FIXED; break;
        case 'S': numberStyle = NUMBER_SCIENTIFIC; break;
        case 'C': numberStyle = NUMBER_CURRENCY; break;
        case 'G': break;
        // Without a style letter the decimals decide: "2" becomes fixed with 2 decimals, "," alone
        // stays general.
        default: numberStyle = decimals >= 0 ? NUMBER_FIXED : NUMBER_GENERAL; break;
    }
    const int digits = decimals >= 0 ? decimals : (numberStyle == NUMBER_GENERAL ? 0 : 2);
    out = NumberFormat{{static_cast<uint8_t>(digits), numberStyle, attributes, 0}};
    return true;
}

bool ReadTimeCodes(std::string_view codes, TimeCodes& out, std::string& why) {
    TimeCodes result;
    result.format = TimeFormat{{TIME_DATE_FULL, TIME_CLOCK_HMS, TIME_ZONE_NEVER, TIME_SHOW_DATE_TIME}};
    std::string seen;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char c = Upper(codes[i]);
        if (c == ' ') {
            continue;
        }
        const bool letter = c == 'D' || c == 'T' || c == 'Z' || c == 'S';
        // The digit must follow its letter at once, so "D 0" is refused. The length is tested
        // before the next character is read.
        if (!letter || i + 1 >= codes.size() || !IsDigit(codes[i + 1])) {
            why = Unknown(codes, i);
            return false;
        }
        // Each letter counts once, even with the same digit: "D0D0" is refused as "D0D1" is.
        if (seen.find(c) != std::string::npos) {
            why = "\"" + std::string(codes) + "\" gives the " + std::string(1, c) + " code twice";
            return false;
        }
        seen.push_back(c);
        const int n = codes[i + 1] - '0';
        ++i;
        uint8_t* bytes = result.format.bytes;
        bool known = true;
        switch (c) {
            case 'D':
                known = n <= 3;
                bytes[0] = n == 2 ? TIME_DATE_MONTH_DAY : n == 3 ? TIME_DATE_MONTH_YEAR : TIME_DATE_FULL;
                // The byte for D1 is the same as for D0; this flag alone tells them apart, and the
                // formatting step looks at it for each time.
                result.yearUnlessCurrent = n == 1;
                break;
            case 'T':
                known = n <= 1;
                bytes[1] = n == 1 ? TIME_CLOCK_HM : TIME_CLOCK_HMS;
                break;
            case 'S':
                if (n == 3) {
                    why =
                        "S3 (Today or Yesterday in place of the date) is not supported; use S2, and "
                        "docs/formulas.md for the supported codes";
                    return false;
                }
                known = n <= 2;
                bytes[3] = n == 0 ? TIME_SHOW_DATE : n == 1 ? TIME_SHOW_TIME : TIME_SHOW_DATE_TIME;
                break;
            default:  // Z
                if (n == 2) {
                    why =
                        "Z2 (always show the zone) is not supported: the core's times carry no zone; use Z0 "
                        "or Z1, or leave the zone code out";
                    return false;
                }
                // Z0 and Z1 are only checked; the zone byte keeps the default set at the top.
                known = n <= 1;
                break;
        }
        if (!known) {
            // i already stands on the digit, so i - 1 points the message at the letter.
            why = Unknown(codes, i - 1) + " (" + std::string(1, c) + std::to_string(n) + " is not one of them)";
            return false;
        }
    }
    out = result;
    return true;
}

bool FormatCodesKnown(std::string_view codes, std::string& why) {
    NumberFormat number;
    TimeCodes time;
    std::string numberWhy;
    std::string timeWhy;
    // Passing here does not promise that the codes suit the value: "S3" reads as scientific with 3
    // decimals, yet the time reader refuses it when the value turns out to be a time.
    if (ReadNumberCodes(codes, number, numberWhy) || ReadTimeCodes(codes, time, timeWhy)) {
        return true;
    }
    // Codes with a D, T or Z were meant for a time.
    bool timeLike = false;
    for (char c : codes) {
        timeLike = timeLike || Upper(c) == 'D' || Upper(c) == 'T' || Upper(c) == 'Z';
    }
    why = timeLike ? timeWhy : numberWhy;
    return false;
}

}  // namespace notescore::formula
