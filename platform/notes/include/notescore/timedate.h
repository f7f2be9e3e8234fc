// The core's time and format records, the conversions 205 and 224 perform, and the clock.
//
// TimeDate (8 bytes, two uint32):
//   innards[0]  hundredths of a second since midnight, 0 to 8,639,999;
//               TIMEDATE_NO_TIME (0xFFFFFFFF) for a date without a time of day
//   innards[1]  day number (Julian Day Number: 2000-01-01 is 2,451,545), valid from
//               0001-01-01 (1,721,426) to 9999-12-31 (5,373,484);
//               TIMEDATE_NO_DATE (0xFFFFFFFF) for a time of day without a date
// Times are wall-clock times; the core keeps no zone with them.
//
// NumberFormat (4 bytes): digits, style, attributes, reserved (0).
//   style 0 general, 1 fixed, 2 scientific, 3 currency;
//   attributes 0x01 thousands separators, 0x02 parentheses for negatives, 0x04 percent.
// TimeFormat (4 bytes): see the full description in the implementation's header comment
//   of FormatTime below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "notes_types.h"

namespace notescore {

constexpr uint32_t TIMEDATE_NO_TIME = 0xFFFFFFFFu;
constexpr uint32_t TIMEDATE_NO_DATE = 0xFFFFFFFFu;

enum NumberStyle : uint8_t { NUMBER_GENERAL = 0, NUMBER_FIXED = 1, NUMBER_SCIENTIFIC = 2, NUMBER_CURRENCY = 3 };
enum NumberAttribute : uint8_t { NUMBER_PUNCTUATED = 0x01, NUMBER_PARENS = 0x02, NUMBER_PERCENT = 0x04 };

struct CivilTime {
    bool hasDate = false;
    int year = 0, month = 0, day = 0;
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Builds a TimeDate from civil fields; false when a field is out of range.
bool MakeTimeDate(const CivilTime& civil, TimeDate& out);
// Splits a TimeDate; false when it is not a valid time.
bool SplitTimeDate(const TimeDate& time, CivilTime& out);
bool IsValidTimeDate(const TimeDate& time);

// ISO forms: "2004-06-01", "2004-06-01 13:45", "2004-06-01 13:45:00", "2004-06-01T13:45:00",
// "13:45", "13:45:00", optionally with ".hh" hundredths. False when the text is not one.
bool ParseIsoTime(std::string_view text, TimeDate& out);

// Compares two valid times: negative, 0, positive. A date without a time sorts at its midnight.
int CompareTimeDate(const TimeDate& a, const TimeDate& b);
// Seconds from a to b (b - a), for times that both have a date and a time.
double TimeDifferenceSeconds(const TimeDate& a, const TimeDate& b);

// The text of a number under a format, as 205 produces it. Deterministic: no locale, no
// printf. NaN and infinities give ERR_NUMBER_INVALID; a bad style gives ERR_NUMBER_FORMAT.
Status FormatNumber(const NumberFormat& format, double number, std::string& out);

// The text of a time, as 224 produces it; format null means the default format.
Status FormatTime(const TimeFormat* format, const TimeDate& time, std::string& out);

// The default time format used for a null format pointer.
TimeFormat DefaultTimeFormat();

// The clock behind @Now and @Today: the system clock (UTC) unless a test set it.
TimeDate CurrentTime();
void SetClock(const TimeDate& now);
void UseSystemClock();

}  // namespace notescore
