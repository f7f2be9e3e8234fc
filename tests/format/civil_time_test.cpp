// Civil times against the TimeDate layout: known day numbers, every day of years 1 to 9999,
// field ranges, ordering and differences.
#include <gtest/gtest.h>

#include <cmath>

#include "notescore/timedate.h"

namespace notescore {
namespace {

// Checks the two-number TimeDate value against calendar fields. Date and Clock fill in one half of
// a CivilTime, Make turns it into a TimeDate, and the tests then read innards directly or take the
// value back through SplitTimeDate. innards[0] holds hundredths of a second since midnight and
// innards[1] a day number, each with its own marker for an absent half. Later tests cover
// refusals, which must leave the output as it was, then ordering and differences on values read by
// ParseIsoTime.
CivilTime Date(int year, int month, int day) {
    CivilTime civil;
    civil.hasDate = true;
    civil.year = year;
    civil.month = month;
    civil.day = day;
    return civil;
}

CivilTime Clock(int hour, int minute, int second = 0, int hundredths = 0) {
    CivilTime civil;
    civil.hasTime = true;
    civil.hour = hour;
    civil.minute = minute;
    civil.second = second;
    civil.hundredths = hundredths;
    return civil;
}

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. After a refusal
// the caller therefore carries on with the zeroed value, and its own checks fail too.
TimeDate Make(const CivilTime& civil) {
    TimeDate time{};
    EXPECT_TRUE(MakeTimeDate(civil, time));
    return time;
}

TEST(CivilTime, KnownDayNumbers) {
    const struct {
        int year, month, day;
        uint32_t dayNumber;
    } cases[] = {
        {2000, 1, 1, 2451545}, {1, 1, 1, 1721426},      {9999, 12, 31, 5373484}, {1970, 1, 1, 2440588},
        {2004, 6, 1, 2453158}, {1582, 10, 15, 2299161}, {1600, 2, 29, 2305507},  {2000, 2, 29, 2451604},
    };
    for (const auto& c : cases) {
        const TimeDate time = Make(Date(c.year, c.month, c.day));
        EXPECT_EQ(time.innards[1], c.dayNumber) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(time.innards[0], TIMEDATE_NO_TIME);
    }
}

TEST(CivilTime, EveryDayFromYear1To9999SplitsBackToConsecutiveDates) {
    // Day 0-12-31 is only compared, not converted, as MakeTimeDate refuses year 0. It lets the
    // first day, 1-1-1, pass as a nextYear step.
    CivilTime previous = Date(0, 12, 31);
    for (uint32_t day = TIMEDATE_FIRST_DAY; day <= TIMEDATE_LAST_DAY; ++day) {
        CivilTime civil;
        ASSERT_TRUE(SplitTimeDate(TimeDate{{TIMEDATE_NO_TIME, day}}, civil)) << day;
        const bool nextDay =
            civil.year == previous.year && civil.month == previous.month && civil.day == previous.day + 1;
        const bool nextMonth = civil.year == previous.year && civil.month == previous.month + 1 && civil.day == 1;
        const bool nextYear = civil.year == previous.year + 1 && civil.month == 1 && civil.day == 1 &&
                              previous.month == 12 && previous.day == 31;
        // One of the three steps must hold, so a skipped or repeated date stops the loop at once.
        // The conversion back then ties the date to the same day number.
        ASSERT_TRUE(nextDay || nextMonth || nextYear)
            << "day " << day << " is " << civil.year << "-" << civil.month << "-" << civil.day;
        TimeDate back{};
        ASSERT_TRUE(MakeTimeDate(civil, back));
        ASSERT_EQ(back.innards[1], day);
        previous = civil;
    }
    EXPECT_EQ(previous.year, 9999);
}

TEST(CivilTime, TimeOfDayInHundredths) {
    const TimeDate time = Make(Clock(13, 45, 7, 25));
    // 13:45:07.25 is 825 minutes, then 49507 seconds, then 4950725 hundredths.
    EXPECT_EQ(time.innards[0], ((13u * 60 + 45) * 60 + 7) * 100 + 25);
    EXPECT_EQ(time.innards[1], TIMEDATE_NO_DATE);
    CivilTime civil;
    ASSERT_TRUE(SplitTimeDate(Make(Clock(23, 59, 59, 99)), civil));
    EXPECT_TRUE(civil.hasTime);
    EXPECT_FALSE(civil.hasDate);
    EXPECT_EQ(civil.hour, 23);
    EXPECT_EQ(civil.minute, 59);
    EXPECT_EQ(civil.second, 59);
    EXPECT_EQ(civil.hundredths, 99);
}

TEST(CivilTime, OutOfRangeFieldsAreRefusedAndLeaveTheOutputAlone) {
    CivilTime both = Date(2004, 6, 1);
    both.hasTime = true;
    // Each copy spoils one field of an otherwise valid value, so a refusal can only come from that
    // field.
    CivilTime badHour = both, badMinute = both, badSecond = both, badHundredths = both, negative = both;
    badHour.hour = 24;
    badMinute.minute = 60;
    badSecond.second = 60;
    badHundredths.hundredths = 100;
    negative.minute = -1;
    // 1900 is no leap year, being divisible by 100 but not by 400, while 2000-02-29 is accepted
    // above. CivilTime{} has neither a date nor a time and is refused for that.
    const CivilTime invalid[] = {Date(0, 1, 1),     Date(10000, 1, 1), Date(2004, 0, 1),  Date(2004, 13, 1),
                                 Date(2004, 2, 30), Date(2003, 2, 29), Date(1900, 2, 29), Date(2004, 4, 31),
                                 Date(2004, 1, 0),  CivilTime{},       badHour,           badMinute,
                                 badSecond,         badHundredths,     negative};
    for (const CivilTime& civil : invalid) {
        TimeDate out{{7, 7}};
        EXPECT_FALSE(MakeTimeDate(civil, out)) << civil.year << "-" << civil.month << "-" << civil.day;
        EXPECT_EQ(out.innards[0], 7u);
        EXPECT_EQ(out.innards[1], 7u);
    }
}

TEST(CivilTime, Validity) {
    EXPECT_TRUE(IsValidTimeDate({{0, TIMEDATE_FIRST_DAY}}));
    EXPECT_TRUE(IsValidTimeDate({{TIMEDATE_HUNDREDTHS_PER_DAY - 1, TIMEDATE_LAST_DAY}}));
    EXPECT_TRUE(IsValidTimeDate({{TIMEDATE_NO_TIME, 2453158}}));
    EXPECT_TRUE(IsValidTimeDate({{0, TIMEDATE_NO_DATE}}));
    // Either half may be absent, but not both. The limits are inclusive for days, while a time
    // equal to a whole day's hundredths is already out of range.
    EXPECT_FALSE(IsValidTimeDate({{TIMEDATE_NO_TIME, TIMEDATE_NO_DATE}}));
    EXPECT_FALSE(IsValidTimeDate({{TIMEDATE_HUNDREDTHS_PER_DAY, 2453158}}));
    EXPECT_FALSE(IsValidTimeDate({{0, TIMEDATE_FIRST_DAY - 1}}));
    EXPECT_FALSE(IsValidTimeDate({{0, TIMEDATE_LAST_DAY + 1}}));
    CivilTime untouched = Date(1, 2, 3);
    EXPECT_FALSE(SplitTimeDate({{TIMEDATE_NO_TIME, TIMEDATE_NO_DATE}}, untouched));
    EXPECT_EQ(untouched.day, 3);
}

TEST(CivilTime, OrderingAndDifferences) {
    TimeDate a{}, b{}, dateOnly{}, timeOnly{}, early{};
    ASSERT_TRUE(ParseIsoTime("2004-06-01 13:45:00", a));
    ASSERT_TRUE(ParseIsoTime("2004-06-02 00:00:00.50", b));
    ASSERT_TRUE(ParseIsoTime("2004-06-01", dateOnly));
    ASSERT_TRUE(ParseIsoTime("23:00", timeOnly));
    ASSERT_TRUE(ParseIsoTime("2004-06-01 00:00", early));
    EXPECT_LT(CompareTimeDate(a, b), 0);
    EXPECT_GT(CompareTimeDate(b, a), 0);
    EXPECT_EQ(CompareTimeDate(a, a), 0);
    EXPECT_EQ(CompareTimeDate(dateOnly, early), 0);  // a date sorts at its midnight
    EXPECT_LT(CompareTimeDate(dateOnly, a), 0);
    // A missing date outranks the clock: 23:00 without a date still sorts before a date at
    // midnight.
    EXPECT_LT(CompareTimeDate(timeOnly, dateOnly), 0);  // undated values come first

    // The result is second minus first, in seconds: 13:45 to midnight is 36900, plus the half
    // second. Swapping the arguments flips the sign.
    EXPECT_DOUBLE_EQ(TimeDifferenceSeconds(a, b), 10 * 3600 + 15 * 60 + 0.5);
    EXPECT_DOUBLE_EQ(TimeDifferenceSeconds(b, a), -(10 * 3600 + 15 * 60 + 0.5));
    EXPECT_DOUBLE_EQ(TimeDifferenceSeconds(dateOnly, a), 13 * 3600 + 45 * 60);
    TimeDate first{}, last{};
    ASSERT_TRUE(ParseIsoTime("0001-01-01 00:00", first));
    ASSERT_TRUE(ParseIsoTime("9999-12-31 23:59:59.99", last));
    // The span is 3652058 days plus 86399.99 seconds, about 3.2e11 seconds, which no 32-bit count
    // could hold.
    EXPECT_DOUBLE_EQ(TimeDifferenceSeconds(first, last), (5373484.0 - 1721426.0) * 86400 + 86399.99);
    // An empty operand gives NaN, which needs isnan because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(TimeDifferenceSeconds(a, TimeDate{{TIMEDATE_NO_TIME, TIMEDATE_NO_DATE}})));
}

}  // namespace
}  // namespace notescore
