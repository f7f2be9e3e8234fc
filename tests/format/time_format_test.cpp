// FormatTime: each byte of the TimeFormat, values with only a date or only a time, and the
// statuses for invalid times and unknown codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "notescore/status.h"
#include "notescore/timedate.h"

namespace notescore {
namespace {

// Formats known times and compares the text with literals. At turns ISO text into a TimeDate, Text
// runs FormatTime with an explicit format and insists on status 0, and the tests tabulate values
// against expected strings. A TimeFormat is four bytes in a fixed order: date part, clock part,
// zone and show mode. Each table varies one or two of them and leaves the rest at 0. The last two
// tests call FormatTime directly, because they need a null format or a failing status, which Text
// does not allow for.
TimeDate At(std::string_view iso) {
    TimeDate time{};
    EXPECT_TRUE(ParseIsoTime(iso, time)) << iso;
    return time;
}

// The format comes by value so that callers can pass a braced literal and still give FormatTime an
// address. A nonzero status is recorded without stopping, so the caller's comparison then runs on
// whatever text was left.
std::string Text(TimeFormat format, const TimeDate& time) {
    std::string text;
    EXPECT_EQ(FormatTime(&format, time, text), 0);
    return text;
}

TEST(FormatTime, DateParts) {
    const TimeDate date = At("2004-06-01");
    const struct {
        uint8_t part;
        const char* text;
    } cases[] = {
        {TIME_DATE_FULL, "06/01/2004"},    {TIME_DATE_SHORT_YEAR, "06/01/04"}, {TIME_DATE_MONTH_DAY, "06/01"},
        {TIME_DATE_MONTH_YEAR, "06/2004"}, {TIME_DATE_ISO, "2004-06-01"},
    };
    // The show mode asks for the date alone, so only the first byte can change the output.
    for (const auto& c : cases) {
        EXPECT_EQ(Text({{c.part, 0, 0, TIME_SHOW_DATE}}, date), c.text) << int(c.part);
    }
    // Show mode 0 still gives a bare date here because the value has no time. The year 1 is padded
    // to four digits, and the short form keeps the last two digits with their zero, so 1905
    // becomes 05.
    EXPECT_EQ(Text({{TIME_DATE_FULL, 0, 0, 0}}, At("0001-01-01")), "01/01/0001");
    EXPECT_EQ(Text({{TIME_DATE_SHORT_YEAR, 0, 0, 0}}, At("1905-12-31")), "12/31/05");
    EXPECT_EQ(Text({{TIME_DATE_ISO, 0, 0, 0}}, At("9999-12-31")), "9999-12-31");
}

TEST(FormatTime, TimePartsIn24And12HourForms) {
    // Parts that are not shown are cut off, not rounded: 23:59:59.99 stays 11:59:59 PM. In the
    // 12-hour forms hour 0 reads 12 AM, 12 reads 12 PM, and 13 reads 01 PM.
    const struct {
        const char* iso;
        uint8_t part;
        const char* text;
    } cases[] = {
        {"13:45:07.25", TIME_CLOCK_HMS, "13:45:07"},
        {"13:45:07.25", TIME_CLOCK_HM, "13:45"},
        {"13:45:07.25", TIME_CLOCK_H, "13"},
        {"13:45:07.25", TIME_CLOCK_HMS_HUNDREDTHS, "13:45:07.25"},
        {"13:45:07.25", TIME_CLOCK_HMS_12, "01:45:07 PM"},
        {"13:45:07.25", TIME_CLOCK_HM_12, "01:45 PM"},
        {"13:45:07.25", TIME_CLOCK_H_12, "01 PM"},
        {"00:00", TIME_CLOCK_HMS, "00:00:00"},
        {"00:00", TIME_CLOCK_HMS_12, "12:00:00 AM"},
        {"00:59", TIME_CLOCK_HM_12, "12:59 AM"},
        {"11:59:59", TIME_CLOCK_HMS_12, "11:59:59 AM"},
        {"12:00", TIME_CLOCK_HM_12, "12:00 PM"},
        {"23:59:59.99", TIME_CLOCK_HMS_HUNDREDTHS, "23:59:59.99"},
        {"23:59:59.99", TIME_CLOCK_HMS_12, "11:59:59 PM"},
        {"09:05:03.07", TIME_CLOCK_HMS_HUNDREDTHS, "09:05:03.07"},
    };
    for (const auto& c : cases) {
        // The date byte is 0, a valid code, yet no date appears, since these values hold only a
        // time.
        EXPECT_EQ(Text({{0, c.part, 0, 0}}, At(c.iso)), c.text) << c.iso << " part " << int(c.part);
    }
}

TEST(FormatTime, ShowModesZoneAndPartialValues) {
    const TimeDate both = At("2004-06-01 13:45");
    const TimeDate dateOnly = At("2004-06-01");
    const TimeDate timeOnly = At("13:45");
    // The zone suffix belongs to the time, so it appears only when a time is actually printed. A
    // date-only value asked for its time under TIME_ZONE_UTC therefore gives just 06/01/2004.
    const struct {
        TimeDate time;
        uint8_t zone, show;
        const char* text;
    } cases[] = {
        {both, TIME_ZONE_NEVER, TIME_SHOW_DATE_TIME, "06/01/2004 13:45:00"},
        {both, TIME_ZONE_NEVER, TIME_SHOW_DATE, "06/01/2004"},
        {both, TIME_ZONE_NEVER, TIME_SHOW_TIME, "13:45:00"},
        {both, TIME_ZONE_UTC, TIME_SHOW_DATE_TIME, "06/01/2004 13:45:00 UTC"},
        {both, TIME_ZONE_UTC, TIME_SHOW_DATE, "06/01/2004"},  // no time shown, no zone
        {both, TIME_ZONE_UTC, TIME_SHOW_TIME, "13:45:00 UTC"},
        // A value shows the part it has, whatever the format asks for.
        {dateOnly, TIME_ZONE_UTC, TIME_SHOW_DATE_TIME, "06/01/2004"},
        {dateOnly, TIME_ZONE_UTC, TIME_SHOW_DATE, "06/01/2004"},
        {dateOnly, TIME_ZONE_UTC, TIME_SHOW_TIME, "06/01/2004"},
        {timeOnly, TIME_ZONE_NEVER, TIME_SHOW_DATE_TIME, "13:45:00"},
        {timeOnly, TIME_ZONE_NEVER, TIME_SHOW_DATE, "13:45:00"},
        {timeOnly, TIME_ZONE_UTC, TIME_SHOW_TIME, "13:45:00 UTC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text({{0, 0, c.zone, c.show}}, c.time), c.text);
    }
}

TEST(FormatTime, DefaultFormatIsUsedForNull) {
    const TimeFormat expected{{0, 0, 0, 0}};
    EXPECT_EQ(std::memcmp(DefaultTimeFormat().bytes, expected.bytes, 4), 0);
    std::string text;
    ASSERT_EQ(FormatTime(nullptr, At("2004-06-01T13:45:00"), text), 0);
    EXPECT_EQ(text, "06/01/2004 13:45:00");
    // The same string is used again on purpose: the shorter result must replace the earlier date
    // and time, not be appended to it.
    ASSERT_EQ(FormatTime(nullptr, At("2004-06-01"), text), 0);
    EXPECT_EQ(text, "06/01/2004");
}

TEST(FormatTime, InvalidTimesAndUnknownCodes) {
    // The first number is the time and the second the day. The rows are a value with neither part,
    // a time equal to the per-day count and so one past the end, the days just outside both ends
    // of the range, and day 0 with no time.
    const TimeDate invalid[] = {
        {{TIMEDATE_NO_TIME, TIMEDATE_NO_DATE}},
        {{TIMEDATE_HUNDREDTHS_PER_DAY, 2453158}},
        {{0, TIMEDATE_FIRST_DAY - 1}},
        {{0, TIMEDATE_LAST_DAY + 1}},
        {{TIMEDATE_NO_TIME, 0}},
    };
    for (const TimeDate& time : invalid) {
        // The marker text shows that a failing call leaves the caller's string as it was.
        std::string text = "untouched";
        EXPECT_EQ(FormatTime(nullptr, time, text), ERR_TIME_INVALID) << time.innards[0] << " " << time.innards[1];
        EXPECT_EQ(text, "untouched");
    }
    // Every byte is checked, even one for a part the value would not show.
    const TimeFormat unknown[] = {{{5, 0, 0, 0}}, {{0, 7, 0, 0}}, {{0, 0, 2, 0}}, {{0, 0, 0, 3}}, {{0xFF, 0, 0, 1}}};
    for (const TimeFormat& format : unknown) {
        std::string text = "untouched";
        // The value has no time, so a bad clock byte such as 7 could not affect the output, but it
        // must still be refused.
        EXPECT_EQ(FormatTime(&format, At("2004-06-01"), text), ERR_TIME_FORMAT);
        EXPECT_EQ(text, "untouched");
    }
}

}  // namespace
}  // namespace notescore
