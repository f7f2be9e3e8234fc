// Mistakes a description can hold that still load and export, but not as their writer
// meant: a format on a column that shows its item as it is, item names that no document of
// the file holds, and amounts or dates written as JSON strings under a column's format. A
// host says them once the file is loaded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "notescore/description.h"
#include "notescore/item_name_index.h"

namespace notescore {

struct DescriptionWarning {
    DescriptionPlace place;  // where the file says it (line 0: the file as a whole)
    std::string message;

    // "orders.json:5:20: warning: column 2 ..." (without the file part when file is empty).
    std::string ToString(const std::string& file) const;
};

// The warnings for a loaded description, in the order of its columns, its item names looked
// up in names (the index of its database). With linesPerKind > 0, at most that many lines of
// each kind of warning are given, then for each kind with more a line that counts the rest;
// the near names of the lines left out are never looked for.
std::vector<DescriptionWarning> DescriptionWarnings(const LoadedDescription& loaded, const ItemNameIndex& names,
                                                    std::size_t linesPerKind);

// The same with an index made here, every line given.
std::vector<DescriptionWarning> DescriptionWarnings(const LoadedDescription& loaded);

}  // namespace notescore
