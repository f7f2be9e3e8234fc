// The core's time and format records, the conversions 205 NumberToText and 224 TimeToText
// perform, and the clock.
//
// TimeDate (8 bytes, two uint32):
//   innards[0]  hundredths of a second since midnight, 0 to 8,639,999;
//               TIMEDATE_NO_TIME (0xFFFFFFFF) for a date without a time of day
//   innards[1]  day number (Julian Day Number: 2000-01-01 is 2,451,545), valid from
//               0001-01-01 (1,721,426) to 9999-12-31 (5,373,484);
//               TIMEDATE_NO_DATE (0xFFFFFFFF) for a time of day without a date
// Times are wall-clock times; the core keeps no zone with them. A value with both sentinels,
// or with a field out of range, is not a valid time. Dates follow the proleptic Gregorian
// calendar.
//
// NumberFormat (4 bytes): digits, style, attributes, reserved (0).
//   byte 0 digits: decimals for fixed, scientific and currency; ignored by general. Values
//          above 15 are read as 15.
//   byte 1 style: 0 general, 1 fixed, 2 scientific, 3 currency; any other -> ERR_NUMBER_FORMAT.
//   byte 2 attributes: 0x01 thousands separators, 0x02 parentheses for negatives, 0x04 percent
//          (the value times 100 followed by "%"; currency ignores it). Other bits are ignored.
//   byte 3 reserved, ignored.
//   Separators are always "," for thousands and "." for decimals; no locale is consulted.
//   general     the shortest text that reads back as the same double, rounded (half away
//               from zero) to at most 15 significant digits: "1.5", "1234567", "0.1", and
//               "0.3" for 0.1 * 3 (0.30000000000000004). Plain form when 1E-05 <= |x| < 1E+15
//               after that rounding, otherwise scientific with the shortest mantissa:
//               "1E+21", "1.5E-07". Separators apply to the plain form.
//   fixed       exactly `digits` decimals: "1234.50". A result with more than 15 integer
//               digits (|x| >= 1E+15 after rounding) is written in scientific form instead.
//   scientific  one digit, `digits` decimals, "E", the exponent's sign and at least two
//               exponent digits: "1.23E+05", "1.00E-07", "1.0E+300", "0.00E+00".
//   currency    "$" then the fixed form: "$1,234.50"; negative "-$1,234.50" or "($1,234.50)".
//   Rounding: the number's shortest decimal form is rounded half away from zero, so 2.5 with
//   no decimals gives "3", -2.5 gives "-3" and 1.005 with two decimals gives "1.01".
//   Negatives take a "-" prefix, or parentheses around the whole text with 0x02 ("(12.50%)").
//   A value that shows as zero (negative zero, -0.001 with two decimals) has no sign.
//   NaN and infinities -> ERR_NUMBER_INVALID. The override 0, 1, 1, 0 reads "fixed, no
//   decimals, with separators": 1234567.8 -> "1,234,568".
//
// TimeFormat (4 bytes): date part, time part, zone, show. Every byte is checked; a code not
// listed gives ERR_TIME_FORMAT, even for a part the value does not show.
//   byte 0 date part (TimeDatePart): 0 "06/01/2004" (MM/DD/YYYY), 1 "06/01/04", 2 "06/01"
//          (month and day), 3 "06/2004" (month and year), 4 "2004-06-01" (ISO).
//   byte 1 time part (TimeClockPart), 24-hour: 0 "13:45:00", 1 "13:45", 2 "13",
//          3 "13:45:00.25" (with hundredths); 12-hour: 4 "01:45:00 PM", 5 "01:45 PM",
//          6 "01 PM" (midnight is 12 AM, noon 12 PM).
//   byte 2 zone (TimeZonePart): 0 never shown, 1 " UTC" after the time part. The core keeps
//          no zone, so this only labels the wall-clock time; a text without a time part
//          never carries it.
//   byte 3 show (TimeShowPart): 0 date and time (separated by one space), 1 date only,
//          2 time only.
//   A value holding only a date shows only its date, and a value holding only a time of day
//   only its time, whatever byte 3 says.
//   The default format (DefaultTimeFormat, and 224 TimeToText with a null format) is
//   0, 0, 0, 0: "06/01/2004 13:45:00".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "notes_types.h"

namespace notescore {

constexpr uint32_t TIMEDATE_NO_TIME = 0xFFFFFFFFu;
constexpr uint32_t TIMEDATE_NO_DATE = 0xFFFFFFFFu;
constexpr uint32_t TIMEDATE_HUNDREDTHS_PER_DAY = 8640000u;
constexpr uint32_t TIMEDATE_FIRST_DAY = 1721426u;  // 0001-01-01
constexpr uint32_t TIMEDATE_LAST_DAY = 5373484u;   // 9999-12-31

enum NumberStyle : uint8_t { NUMBER_GENERAL = 0, NUMBER_FIXED = 1, NUMBER_SCIENTIFIC = 2, NUMBER_CURRENCY = 3 };
enum NumberAttribute : uint8_t { NUMBER_PUNCTUATED = 0x01, NUMBER_PARENS = 0x02, NUMBER_PERCENT = 0x04 };
constexpr uint8_t NUMBER_MAX_DIGITS = 15;

// The bytes of a TimeFormat, in order.
enum TimeDatePart : uint8_t {
    TIME_DATE_FULL = 0,        // 06/01/2004
    TIME_DATE_SHORT_YEAR = 1,  // 06/01/04
    TIME_DATE_MONTH_DAY = 2,   // 06/01
    TIME_DATE_MONTH_YEAR = 3,  // 06/2004
    TIME_DATE_ISO = 4          // 2004-06-01
};
enum TimeClockPart : uint8_t {
    TIME_CLOCK_HMS = 0,             // 13:45:00
    TIME_CLOCK_HM = 1,              // 13:45
    TIME_CLOCK_H = 2,               // 13
    TIME_CLOCK_HMS_HUNDREDTHS = 3,  // 13:45:00.25
    TIME_CLOCK_HMS_12 = 4,          // 01:45:00 PM
    TIME_CLOCK_HM_12 = 5,           // 01:45 PM
    TIME_CLOCK_H_12 = 6             // 01 PM
};
enum TimeZonePart : uint8_t { TIME_ZONE_NEVER = 0, TIME_ZONE_UTC = 1 };
enum TimeShowPart : uint8_t { TIME_SHOW_DATE_TIME = 0, TIME_SHOW_DATE = 1, TIME_SHOW_TIME = 2 };

struct CivilTime {
    bool hasDate = false;
    int year = 0, month = 0, day = 0;
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Builds a TimeDate from civil fields; false when a field is out of range or neither part is
// present. out is left alone on failure.
bool MakeTimeDate(const CivilTime& civil, TimeDate& out);
// Splits a TimeDate; false when it is not a valid time (out is left alone then).
bool SplitTimeDate(const TimeDate& time, CivilTime& out);
bool IsValidTimeDate(const TimeDate& time);

// ISO forms: "2004-06-01", "2004-06-01 13:45", "2004-06-01 13:45:00", "2004-06-01T13:45:00",
// "13:45", "13:45:00", with "T" or one space between date and time, and ".hh" (exactly two
// digits) allowed after seconds. Fields have exactly the digits shown; the date must exist
// and the time lie within 00:00:00.00 to 23:59:59.99. False, with out untouched, for any
// other text (trailing characters included).
bool ParseIsoTime(std::string_view text, TimeDate& out);

// Compares two valid times: negative, 0, positive. A date without a time sorts at its midnight;
// a time of day without a date sorts before every dated value.
int CompareTimeDate(const TimeDate& a, const TimeDate& b);
// Seconds from a to b (b - a), for times that both have a date and a time. A missing time
// counts as midnight; when either lacks a date only the times of day are compared. NaN when
// either is not a valid time.
double TimeDifferenceSeconds(const TimeDate& a, const TimeDate& b);

// The text of a number under a format, as 205 NumberToText produces it. Deterministic: no
// locale, no printf. NaN and infinities give ERR_NUMBER_INVALID; a bad style gives
// ERR_NUMBER_FORMAT. NumberToText and TimeToText write at most `max` characters and no NUL
// and give the count through `length`. They never fail for lack of room: a number text
// longer than `max` is written in scientific form with the same digits and attributes, and
// cut to `max` if even that is longer; a time text is cut to `max`. No text of a valid
// format exceeds 38 characters for a number or 26 for a time.
Status FormatNumber(const NumberFormat& format, double number, std::string& out);

// The text of a time, as 224 TimeToText produces it; format null means the default format.
Status FormatTime(const TimeFormat* format, const TimeDate& time, std::string& out);

// The default time format used for a null format pointer.
TimeFormat DefaultTimeFormat();

// The clock behind @Now and @Today: the system clock (UTC, to the hundredth) unless a test
// set it. ResetCore returns it to the system clock.
TimeDate CurrentTime();
void SetClock(const TimeDate& now);
void UseSystemClock();

}  // namespace notescore
