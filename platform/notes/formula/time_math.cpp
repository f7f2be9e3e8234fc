// TimeDate arithmetic for formulas: seconds added, differences, adjustments by parts.
#include "time_math.h"

#include <cmath>
#include <cstdint>

#include "notescore/timedate.h"

namespace notescore::formula {
namespace {

// Points in time are handled here as one signed count of hundredths of a second, the day number
// times kPerDay plus the hundredths within the day. AddSeconds works on that count and
// FromHundredths splits it back into the two innards, refusing days outside the calendar.
// AdjustTime moves the date itself, then hands the clock parts to AddSeconds, so both share the
// same rules for a missing date or time.
constexpr int64_t kPerDay = TIMEDATE_HUNDREDTHS_PER_DAY;
constexpr double kMaxSeconds = 1e12;  // well past the whole calendar's span

bool HasDate(const TimeDate& t) {
    return t.innards[1] != TIMEDATE_NO_DATE;
}

bool HasTime(const TimeDate& t) {
    return t.innards[0] != TIMEDATE_NO_TIME;
}

// Rounds down where C++ division rounds toward zero: FloorDiv(-1, 12) is -1, not 0. The remainder
// taken from it is therefore never negative for a positive b.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool DayInRange(int64_t day) {
    return day >= TIMEDATE_FIRST_DAY && day <= TIMEDATE_LAST_DAY;
}

// The day is checked before the casts to unsigned, and out is untouched on failure.
bool FromHundredths(int64_t total, TimeDate& out) {
    int64_t day = FloorDiv(total, kPerDay);
    if (!DayInRange(day)) {
        return false;
    }
    out.innards[0] = static_cast<uint32_t>(total - day * kPerDay);
    out.innards[1] = static_cast<uint32_t>(day);
    return true;
}

}  // namespace

bool AddSeconds(const TimeDate& time, double seconds, TimeDate& out) {
    // The bound keeps seconds * 100 within 1e14, which llround can return in 64 bits.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxSeconds || !IsValidTimeDate(time)) {
        return false;
    }
    int64_t delta = std::llround(seconds * 100);
    // The remainder keeps the sign of the sum, so a negative one is lifted by a day: 00:00:10 less
    // 20 seconds is 1000 - 2000 = -1000, which becomes 23:59:50.
    if (!HasDate(time)) {
        int64_t of = (static_cast<int64_t>(time.innards[0]) + delta) % kPerDay;
        out.innards[0] = static_cast<uint32_t>(of < 0 ? of + kPerDay : of);
        out.innards[1] = TIMEDATE_NO_DATE;
        return true;
    }
    int64_t day = time.innards[1];
    if (!HasTime(time)) {
        if (delta % kPerDay == 0) {
            day += delta / kPerDay;
            if (!DayInRange(day)) {
                return false;
            }
            out.innards[0] = TIMEDATE_NO_TIME;
            out.innards[1] = static_cast<uint32_t>(day);
            return true;
        }
        return FromHundredths(day * kPerDay + delta, out);
    }
    return FromHundredths(day * kPerDay + time.innards[0] + delta, out);
}

bool DifferenceSeconds(const TimeDate& a, const TimeDate& b, double& seconds) {
    if (!IsValidTimeDate(a) || !IsValidTimeDate(b) || HasDate(a) != HasDate(b)) {
        return false;
    }
    auto total = [](const TimeDate& t) {
        int64_t of = HasTime(t) ? static_cast<int64_t>(t.innards[0]) : 0;
        return HasDate(t) ? static_cast<int64_t>(t.innards[1]) * kPerDay + of : of;
    };
    seconds = static_cast<double>(total(a) - total(b)) / 100.0;
    return true;
}

bool AdjustTime(const TimeDate& time, const double parts[6], TimeDate& out) {
    for (int i = 0; i < 6; ++i) {
        if (!std::isfinite(parts[i]) || std::fabs(parts[i]) > 1e9) {
            return false;
        }
    }
    if (!IsValidTimeDate(time)) {
        return false;
    }
    TimeDate moved = time;
    if (HasDate(time)) {
        CivilTime civil;
        if (!SplitTimeDate(time, civil)) {
            return false;
        }
        // Months are counted from year 0 with January as 0, so borrowing across years needs no
        // special case: January 2024 less one month is 24287, which gives year 2023 and remainder
        // 11, December.
        int64_t months = static_cast<int64_t>(civil.year) * 12 + (civil.month - 1) +
                         static_cast<int64_t>(parts[0]) * 12 + static_cast<int64_t>(parts[1]);
        int64_t year = FloorDiv(months, 12);
        if (year < 1 || year > 9999) {
            return false;
        }
        CivilTime first;
        first.hasDate = true;
        first.year = static_cast<int>(year);
        first.month = static_cast<int>(months - year * 12) + 1;
        first.day = 1;
        TimeDate monthStart;
        if (!MakeTimeDate(first, monthStart)) {
            return false;
        }
        // Counting on from the first of the month lets any day overflow: 31 January plus one month
        // is 1 February plus 30 days, 3 March in a common year.
        int64_t day = static_cast<int64_t>(monthStart.innards[1]) + (civil.day - 1) + static_cast<int64_t>(parts[2]);
        if (!DayInRange(day)) {
            return false;
        }
        moved.innards[1] = static_cast<uint32_t>(day);
    }
    // Each part is cut toward zero on its own, so 1.5 hours adds one hour.
    double seconds = std::trunc(parts[3]) * 3600 + std::trunc(parts[4]) * 60 + std::trunc(parts[5]);
    return AddSeconds(moved, seconds, out);
}

}  // namespace notescore::formula
