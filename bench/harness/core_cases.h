// Cases timed inside the core, one formula cell driven through the operations as the row
// writer drives them: compile, lock, start, evaluate, lock the result, read every entry of a
// text-list result (2111 TextListEntry), release everything.
#pragma once

#include <string>

namespace bench {

// Seconds for one cell whose formula `formula` is evaluated against a note holding lists of
// `entries` entries: the text lists List ("entry 1" ...) and Other ("other 1" ...), the time
// lists Steps (consecutive hundredths of one day) and Strides (times whose raw bits are
// multiples of the bucket count of a standard set of that many entries).
// Every entry of a text-list result is read. Negative when a step fails (why filled).
double TimeListCell(const std::string& formula, int entries, int& resultEntries, std::string& why);

// Allocations of one cell of formula (Quantity 17, City and Product texts), once the first
// cells have grown the core's buffers.
double AllocationsPerCell(const std::string& formula, int cells);

// Allocations of one row of six item cells (texts, numbers, a time, a text list) through
// the item operations: open, two lookups and a conversion per cell, close.
double AllocationsPerItemRow(int rows);

}  // namespace bench
