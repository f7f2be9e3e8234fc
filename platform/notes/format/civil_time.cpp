// Civil dates and times against the TimeDate layout: proleptic Gregorian calendar, years
// 1 to 9999, exact integer arithmetic throughout.
#include "civil_calendar.h"
#include "notescore/timedate.h"

#include <cmath>
#include <limits>

namespace notescore {
namespace detail {

namespace {

// Converts between civil fields and the two words of a TimeDate: hundredths of a second since
// midnight and a Julian Day Number, each with its own marker for a missing part. MakeTimeDate
// checks the fields before packing them, and SplitTimeDate checks the words before undoing that,
// both by way of the day number functions. Comparison and difference first turn the words into a
// sort key, where a missing part counts as zero. Leap years follow the Gregorian rule: 1900 has
// none, 2000 has one.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from civil: the year is counted from March so that the leap day ends it, and the
// calendar repeats every 400 years (146,097 days).
int64_t DayNumberFromCivil(int year, int month, int day) {
    // January and February count as the end of the year before: 2000-01-01 has y = 1999.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so a negative y is shifted to round down: -1 gives era -1,
    // not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
    // (153 * m + 2) / 5 is the number of days before month m, counted from March as 0: 31 for
    // April, 61 for May, 337 for February.
    const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 2000-01-01: 4 * 146097 +
    // 146037 - 719468 = 10957, and adding the epoch gives 2,451,545.
    return era * 146097 + dayOfEra - 719468 + UNIX_EPOCH_DAY;
}

void CivilFromDayNumber(int64_t dayNumber, int& year, int& month, int& day) {
    const int64_t z = dayNumber - UNIX_EPOCH_DAY + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year too far.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula above: day 30 gives 0 (March), day 31 gives 1 (April).
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace detail

bool MakeTimeDate(const CivilTime& civil, TimeDate& out) {
    if (!civil.hasDate && !civil.hasTime) {
        return false;
    }
    // Starts with both parts marked missing, so a part that is not given keeps its marker.
    TimeDate made{{TIMEDATE_NO_TIME, TIMEDATE_NO_DATE}};
    if (civil.hasDate) {
        // The month is checked before DaysInMonth sets the limit for the day, so 29 February
        // passes in leap years only.
        if (civil.year < 1 || civil.year > 9999 || civil.month < 1 || civil.month > 12 || civil.day < 1 ||
            civil.day > detail::DaysInMonth(civil.year, civil.month)) {
            return false;
        }
        made.innards[1] = static_cast<uint32_t>(detail::DayNumberFromCivil(civil.year, civil.month, civil.day));
    }
    if (civil.hasTime) {
        if (civil.hour < 0 || civil.hour > 23 || civil.minute < 0 || civil.minute > 59 || civil.second < 0 ||
            civil.second > 59 || civil.hundredths < 0 || civil.hundredths > 99) {
            return false;
        }
        // The last value of a day, 23:59:59.99, gives 8,639,999.
        made.innards[0] =
            static_cast<uint32_t>(((civil.hour * 60 + civil.minute) * 60 + civil.second) * 100 + civil.hundredths);
    }
    // Written only once every check has passed; a failure leaves out as it was.
    out = made;
    return true;
}

bool IsValidTimeDate(const TimeDate& time) {
    const uint32_t hundredths = time.innards[0];
    const uint32_t day = time.innards[1];
    if (hundredths == TIMEDATE_NO_TIME && day == TIMEDATE_NO_DATE) {
        return false;
    }
    // The marker is let through first, as it is not a time of day. The bound itself is already the
    // next midnight, hence >=.
    if (hundredths != TIMEDATE_NO_TIME && hundredths >= TIMEDATE_HUNDREDTHS_PER_DAY) {
        return false;
    }
    if (day != TIMEDATE_NO_DATE && (day < TIMEDATE_FIRST_DAY || day > TIMEDATE_LAST_DAY)) {
        return false;
    }
    return true;
}

bool SplitTimeDate(const TimeDate& time, CivilTime& out) {
    if (!IsValidTimeDate(time)) {
        return false;
    }
    CivilTime civil;
    if (time.innards[1] != TIMEDATE_NO_DATE) {
        civil.hasDate = true;
        detail::CivilFromDayNumber(time.innards[1], civil.year, civil.month, civil.day);
    }
    if (time.innards[0] != TIMEDATE_NO_TIME) {
        // For example 4,512,345 splits into 12:32:03.45.
        const uint32_t h = time.innards[0];
        civil.hasTime = true;
        civil.hundredths = static_cast<int>(h % 100);
        civil.second = static_cast<int>(h / 100 % 60);
        civil.minute = static_cast<int>(h / 6000 % 60);
        civil.hour = static_cast<int>(h / 360000);
    }
    out = civil;
    return true;
}

namespace {

// Sort key: values without a date come first (ordered by time of day); a date without a
// time sorts at its midnight.
struct SortKey {
    bool hasDate;
    uint32_t day;
    uint32_t hundredths;
};

// Markers become 0 here so that they are never compared or subtracted as numbers.
SortKey KeyOf(const TimeDate& t) {
    return {t.innards[1] != TIMEDATE_NO_DATE, t.innards[1] == TIMEDATE_NO_DATE ? 0u : t.innards[1],
            t.innards[0] == TIMEDATE_NO_TIME ? 0u : t.innards[0]};
}

}  // namespace

// Gives -1, 0 or 1 without checking validity. Two values without a date both have day 0, so their
// times decide.
int CompareTimeDate(const TimeDate& a, const TimeDate& b) {
    const SortKey ka = KeyOf(a);
    const SortKey kb = KeyOf(b);
    if (ka.hasDate != kb.hasDate) {
        return ka.hasDate ? 1 : -1;
    }
    if (ka.day != kb.day) {
        return ka.day < kb.day ? -1 : 1;
    }
    if (ka.hundredths != kb.hundredths) {
        return ka.hundredths < kb.hundredths ? -1 : 1;
    }
    return 0;
}

// Seconds from a to b, negative when b is earlier; NaN if either is invalid.
double TimeDifferenceSeconds(const TimeDate& a, const TimeDate& b) {
    if (!IsValidTimeDate(a) || !IsValidTimeDate(b)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const SortKey ka = KeyOf(a);
    const SortKey kb = KeyOf(b);
    int64_t days = 0;
    // Unless both have a date, only the times of day are subtracted. The casts come first because
    // unsigned subtraction would wrap when b is earlier.
    if (ka.hasDate && kb.hasDate) {
        days = static_cast<int64_t>(kb.day) - static_cast<int64_t>(ka.day);
    }
    // Stays in integers until the final division: from 23:59:59 to 00:00:01 the next day is
    // 8,640,000 + 100 - 8,639,900 = 200, or 2.0 seconds.
    const int64_t hundredths =
        days * TIMEDATE_HUNDREDTHS_PER_DAY + static_cast<int64_t>(kb.hundredths) - static_cast<int64_t>(ka.hundredths);
    return static_cast<double>(hundredths) / 100.0;
}

}  // namespace notescore
