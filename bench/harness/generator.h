// Generated order books for the benchmark: the same cells as a database description for the
// host and as SQL for sqlite3, so that the two pages can be compared cell by cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The notes' IDs, ascending, so that the page's rows come in the same order whatever the IDs.
enum class IdPattern {
    Sequence,       // 1, 2, 3, ...
    SharedStart,    // (h << 16) | (h ^ c), h a multiple of a power of two: the halves fold to c
    SmallProducts,  // IDs whose products with 2654435761 end in 19 bits below a few dozen
};

struct GeneratedView {
    ViewShape shape = ViewShape::Items;
    int columns = 8;  // Formulas: columns; MissingNames, MissingColumns: names; LongNames: length
    IdPattern ids = IdPattern::Sequence;
    bool descending = false;  // the view's entries list every note in descending ID order
};

// The IDs of `notes` notes in the pattern, ascending.
std::vector<uint32_t> NoteIds(int notes, IdPattern pattern);

// Writes a description of `notes` orders with the view. False when the file cannot be written.
bool WriteDescription(const std::string& path, int notes, const GeneratedView& view);

// Writes SQL that creates and fills the table "orders" with the same notes.
bool WriteSql(const std::string& path, int notes);

// The query whose sqlite3 -html output holds the view's data rows, cell for cell.
std::string SelectFor(const GeneratedView& view);

}  // namespace bench
