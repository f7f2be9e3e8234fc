// Internal: formula values seen as lists. A value is text, numbers or times (a single
// value is a one-entry list), or something else (an item of a type formulas do not
// handle, or one whose bytes do not hold the layout of its type), which only passes through
// unchanged. Computed values are built here so that
// every result keeps to the layouts: one entry gives the single type (0x0500, 0x0300,
// 0x0400), any other count the list type; at most 65,535 entries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "notes_types.h"
#include "notescore/value.h"

namespace notescore::formula {

enum class Kind { Text, Number, Time, Other };

constexpr std::size_t kMaxEntries = 0xFFFF;
constexpr std::size_t kMaxTextBytes = 0xFFFF;         // one text, or one entry of a list
constexpr std::size_t kMaxValueTextBytes = 4u << 20;  // all entries of one text list

Kind KindOf(const Value& value);
// The entries of the list, ranges not counted.
std::size_t EntryCount(const Value& value);

// Build a computed value; ERR_FORMULA_TOO_LARGE past the limits above, ERR_FORMULA_EVALUATION
// for a number that is not finite (an overflow).
Status SetNumbers(Value& out, std::vector<double> numbers);
Status SetTimes(Value& out, std::vector<TimeDate> times);
Status SetTexts(Value& out, std::vector<std::string> texts);
Status SetNumber(Value& out, double number);
Status SetText(Value& out, std::string text);

// A single text, number or time as it stands (no limits to check), kept in out's buffers.
void AssignText(Value& out, std::string_view text);
void AssignNumber(Value& out, double number);
void AssignTime(Value& out, const TimeDate& time);

// A number's truth: true when any entry is nonzero. ERR_FORMULA_TYPE for other kinds.
Status Truth(const Value& value, bool& truth);

}  // namespace notescore::formula
