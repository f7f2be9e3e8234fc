// Generated order books for the benchmark: the same cells as a database description for the
// host and as SQL for sqlite3, so that the two pages can be compared cell by cell.
#pragma once

#include <string>

namespace bench {

enum class ViewShape {
    Items,     // 8 item columns: 5 texts, 2 numbers, a date
    Mixed,     // 5 item columns and 3 formula columns
    Formulas,  // `columns` formula columns, cycling through the mixed view's three formulas
};

struct GeneratedView {
    ViewShape shape = ViewShape::Items;
    int columns = 8;  // Formulas only
};

// Writes a description of `notes` orders with the view. False when the file cannot be written.
bool WriteDescription(const std::string& path, int notes, const GeneratedView& view);

// Writes SQL that creates and fills the table "orders" with the same notes.
bool WriteSql(const std::string& path, int notes);

// The query whose sqlite3 -html output holds the view's data rows, cell for cell.
std::string SelectFor(const GeneratedView& view);

}  // namespace bench
