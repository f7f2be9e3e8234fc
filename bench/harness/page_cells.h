// The data rows of a page, cell by cell, with the HTML escapes undone: the filter's page
// (the title row left out) and sqlite3 -html's rows.
#pragma once

#include <string>
#include <vector>

namespace bench {

using Rows = std::vector<std::vector<std::string>>;

// False (why filled) when the page does not have the filter's layout.
bool FilterPageRows(const std::string& page, Rows& rows, std::string& why);
bool SqlitePageRows(const std::string& page, Rows& rows, std::string& why);

// "" when equal, else where they first differ.
std::string CompareRows(const Rows& ours, const Rows& theirs);

}  // namespace bench
