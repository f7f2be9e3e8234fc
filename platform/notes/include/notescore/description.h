// Database description files: a database, one view and the user's selection written by
// hand as JSON (docs/description-format.md describes the format), loaded into the core.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notescore/column_def.h"

namespace notescore {

// A place in a description file (1-based; line 0: the member is not given).
struct DescriptionPlace {
    int line = 0;
    int column = 0;
};

// Where a column's members stand in the file, for the warnings of the load.
struct ColumnPlaces {
    DescriptionPlace item, formula;                           // their values
    DescriptionPlace numberFormat, timeFormat, fixedNumbers;  // their names
};

struct LoadedDescription {
    uint32_t database = 0;    // handle of the new database
    uint16_t collection = 0;  // the view's collection
    uint32_t selection = 0;   // host-owned ID table of the selected entries; 0 when the
                              // file says "selection": null
    std::string databaseTitle;
    std::string viewTitle;
    std::vector<ColumnDef> columns;
    std::vector<ColumnPlaces> columnPlaces;  // one for each column
    // Each column's formula as the load compiled it to check it (empty: no formula), so
    // that the host lays out its descriptors without compiling again.
    std::vector<std::vector<uint8_t>> compiledFormulas;
};

struct DescriptionError {
    std::string file;  // as given to LoadDescriptionFile; empty for text
    int line = 0;      // 1-based; 0 when the file could not be read
    int column = 0;    // 1-based, counted in bytes
    std::string message;
    // Memory ran out: line is where the load stopped, and the message says so (its size
    // and that line), with no column.
    bool outOfMemory = false;

    // "orders.json:3:14: unknown item type \"money\"" (without the file part for text);
    // "big.json: the description needs more memory than this process may use: 64 MiB
    // file, stopped at line 812345".
    std::string ToString() const;
};

// Loads a description. On failure returns false, fills error (when given) and leaves
// nothing behind: no database, collection or ID table of the failed load remains.
bool LoadDescription(std::string_view text, LoadedDescription& out, DescriptionError* error = nullptr);
bool LoadDescriptionFile(const std::string& path, LoadedDescription& out, DescriptionError* error = nullptr);

// Drops what a load created (the database with its collection, and the selection table).
void UnloadDescription(LoadedDescription& loaded);

}  // namespace notescore
