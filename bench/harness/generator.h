// Generated order books for the benchmark: the same cells as a database description for the
// host and as SQL for sqlite3, so that the two pages can be compared cell by cell.
#pragma once

#include <string>

namespace bench {

enum class ViewShape {
    Items,     // 8 item columns: 5 texts, 2 numbers, a date
    Mixed,     // 5 item columns and 3 formula columns
    Formulas,  // `columns` formula columns, cycling through the mixed view's three formulas
    // Descriptions for the load's warnings, whose pages are not compared with sqlite3's:
    MissingNames,    // the mixed view and a formula column naming `columns` items no note holds, one
                     // statement each
    MissingColumns,  // `columns` item columns, each naming an item no note holds
    LongNames,       // each note also holds an item of a name `columns` characters long, its
                     // own; one item column names such a name that no note holds
};

struct GeneratedView {
    ViewShape shape = ViewShape::Items;
    int columns = 8;  // Formulas: columns; MissingNames, MissingColumns: names; LongNames: length
};

// Writes a description of `notes` orders with the view. False when the file cannot be written.
bool WriteDescription(const std::string& path, int notes, const GeneratedView& view);

// Writes SQL that creates and fills the table "orders" with the same notes.
bool WriteSql(const std::string& path, int notes);

// The query whose sqlite3 -html output holds the view's data rows, cell for cell.
std::string SelectFor(const GeneratedView& view);

}  // namespace bench
