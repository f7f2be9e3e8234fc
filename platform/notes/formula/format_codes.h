// Internal: the format codes of @Text(value; codes), read into the core's NumberFormat and
// TimeFormat. Letters may be written in either case; spaces between codes do not count.
//
// For a number: one style letter, G general, F fixed, S scientific, C currency (none:
// general, or fixed when decimals are given); the decimals 0 to 15 (fixed, scientific and
// currency take 2 when none are given; general ignores them); "," thousands separators;
// "%" (or P) percent; "()" parentheses around negatives.  "C2" "F0" ",F2" "S3" "%" "()F2".
// For a time: D0 the date, D1 the date without its year in the current year (the core's
// clock), D2 month and day, D3 month and year; T0 hours, minutes and seconds, T1 hours and
// minutes; S0 the date only, S1 the time only, S2 both; Z0 and Z1 leave the time as it is,
// since the core's times carry no zone. Defaults D0, T0, S2.  "D0S0" "D1S0" "D2" "T1" "S1".
// Z2 (always show the zone) and S3 (Today or Yesterday) are refused.
#pragma once

#include <string>
#include <string_view>

#include "notes_types.h"

namespace notescore::formula {

struct TimeCodes {
    TimeFormat format{};
    bool yearUnlessCurrent = false;  // D1
};

// False, with why filled, when the codes are not all number codes.
bool ReadNumberCodes(std::string_view codes, NumberFormat& out, std::string& why);
// False, with why filled, when the codes are not all time codes.
bool ReadTimeCodes(std::string_view codes, TimeCodes& out, std::string& why);
// Whether the codes read as number codes or as time codes (a literal format is checked at
// compile time, before the value's type is known); why names what is wrong.
bool FormatCodesKnown(std::string_view codes, std::string& why);

}  // namespace notescore::formula
