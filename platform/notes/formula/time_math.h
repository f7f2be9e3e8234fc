// Internal: arithmetic on TimeDate values for formulas. A time with a date and a time of
// day is a point; a date alone stands for that whole day and stays a date while whole days
// are added; a time of day alone wraps around midnight.
#pragma once

#include "notes_types.h"

namespace notescore::formula {

// time + seconds (rounded to hundredths); false when the result leaves the valid range.
bool AddSeconds(const TimeDate& time, double seconds, TimeDate& out);

// a - b in seconds. A date alone counts from its midnight. False when one has a date and
// the other has not.
bool DifferenceSeconds(const TimeDate& a, const TimeDate& b, double& seconds);

// @Adjust: years, months and days move the date (a day past the end of a month runs on
// into the next month), then hours, minutes and seconds move the time as AddSeconds does.
// A time of day alone ignores the date parts. All parts are whole numbers.
bool AdjustTime(const TimeDate& time, const double parts[6], TimeDate& out);

}  // namespace notescore::formula
