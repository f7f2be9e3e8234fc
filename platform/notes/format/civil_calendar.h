// Internal: day numbers of the proleptic Gregorian calendar.
#pragma once

#include <cstdint>

namespace notescore::detail {

// 1970-01-01 as a Julian Day Number.
constexpr int64_t UNIX_EPOCH_DAY = 2440588;

// 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
// Julian Day Number of a civil date (2000-01-01 is 2,451,545). Fields must be valid.
int64_t DayNumberFromCivil(int year, int month, int day);
void CivilFromDayNumber(int64_t dayNumber, int& year, int& month, int& day);

}  // namespace notescore::detail
