// A description holding every kind of value: the one the allocation sweeps load and export,
// and the one the description loader's tests read back value by value.
#pragma once

#include <cstddef>
#include <string>

namespace support {

// Every kind of item value, long values (kept in the arena), a name too long to be kept
// inside its string, a category entry, a duplicate entry, a selection, and columns of items
// and formulas with their formats.
inline constexpr const char* kEveryKind = R"({
  "title": "Orders",
  "notes": [
    {"id": "0x20FA", "created": "2004-06-01 09:00", "modified": "2004-06-02 10:30:15",
     "items": {
       "Customer": "Acme \u0026 Sons, a customer whose name is longer than an inline value",
       "Tags": ["red", "blue", "a tag long enough to need room of its own in the arena"],
       "Amount": 12.5,
       "Qty": {"numbers": [1, 2], "ranges": [[3, 4]]},
       "Due": {"time": "2004-06-01"},
       "Window": {"times": ["2004-06-01 08:00"], "ranges": [["2004-06-02", "2004-06-03 17:00"]]},
       "Blob": {"type": 4660, "hex": "01 02"},
       "Empty": [],
       "Counts": [1, 2, 3],
       "OnlyRanges": {"ranges": [[1, 2]]},
       "AnItemNameLongerThanAStringKeepsInside": "its name is copied to a block of its own"
     }},
    {"id": 8444, "items": {"Customer": "Bolt", "Amount": -7, "Due": {"time": "2004-07-04 09:00"}}},
    {"id": 8446, "items": {"Customer": "<Cyan> & 'Teal'", "Tags": [], "Amount": 0}}
  ],
  "view": {
    "title": "By customer",
    "columns": [
      {"title": "Customer", "item": "Customer"},
      {"title": "Tags", "item": "Tags"},
      {"title": "Total", "formula": "Amount * 2", "fixedNumbers": true,
       "numberFormat": {"style": "fixed", "digits": 2, "separators": true, "parentheses": true, "percent": false}},
      {"title": "Due", "formula": "Due", "timeFormat": {"date": "iso", "time": "hm", "zone": "utc", "show": "date"}},
      {"title": "Shout", "formula": "@UpperCase(Customer) + \"!\""},
      {"title": "Window", "item": "Window"},
      {"title": "Qty", "formula": "Qty"},
      {"title": "Raw", "flags": "0x1", "numberFormat": [3, 1, 0, 0], "timeFormat": [1, 2, 0, 0]}
    ],
    "entries": [{"category": "A"}, "0x20FA", 8444, 8446, {"category": "B"}, 8442]
  },
  "selection": [8444, "0x80000009"]
})";

// The same with two more view entries after the last one, for the loader's tests: a bit-31
// ID the file writes itself, which the categories' own IDs must avoid, and a note the
// database does not hold (a deleted document). An export stops at such a note, so the sweeps
// take the description without these two.
inline std::string EveryKindAndAMissingNote() {
    std::string text = kEveryKind;
    const std::size_t lastEntry = text.find("8442]");
    text.insert(lastEntry + 4, R"(, "0x80000001", {"note": 4096, "missing": true})");
    return text;
}

}  // namespace support
