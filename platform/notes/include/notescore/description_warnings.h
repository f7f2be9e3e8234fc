// Mistakes a description can hold that still load and export, but not as their writer
// meant: a format on a column that shows its item as it is, and item names that no
// document of the file holds. A host says them once the file is loaded.
#pragma once

#include <string>
#include <vector>

#include "notescore/description.h"

namespace notescore {

struct DescriptionWarning {
    DescriptionPlace place;  // where the file says it
    std::string message;

    // "orders.json:5:20: warning: column 2 ..." (without the file part when file is empty).
    std::string ToString(const std::string& file) const;
};

// The warnings for a loaded description, in the order of its columns.
std::vector<DescriptionWarning> DescriptionWarnings(const LoadedDescription& loaded);

}  // namespace notescore
