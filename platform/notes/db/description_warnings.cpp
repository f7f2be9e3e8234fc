// The warnings of a loaded description. Item names are looked up in the loaded notes: a
// scan stops as soon as every name a column gives is found, so a file without mistakes is
// read only as far as its first notes that hold them.
#include "notescore/description_warnings.h"

#include <algorithm>
#include <string_view>

#include "db_state.h"
#include "notescore/formula.h"

namespace notescore {
namespace {

// Near names are looked for in the first notes only: enough to catch a misspelling of an
// item most notes hold, without reading every note of a large file again.
constexpr std::size_t kNotesForNearNames = 10000;

struct Wanted {
    std::string name;
    bool held = false;
};

// Marks which of the wanted names some note holds.
void FindHeld(const detail::Database& db, std::vector<Wanted>& wanted) {
    std::size_t missing = wanted.size();
    for (const detail::StoredNote& note : db.notes) {
        for (const detail::StoredItem& item : note.items) {
            for (Wanted& w : wanted) {
                if (!w.held && detail::SameItemName(item.name, w.name)) {
                    w.held = true;
                    if (--missing == 0) {
                        return;
                    }
                }
            }
        }
    }
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edits (insert, delete, replace, ignoring case) from a to b.
std::size_t Distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "; did you mean Customer?" for an item of the first notes one or two edits away.
std::string NearName(const detail::Database& db, const std::string& name) {
    std::string best;
    std::size_t bestDistance = name.size() < 4 ? 2 : 3;  // a short name gets one edit
    std::size_t notes = std::min(db.notes.size(), kNotesForNearNames);
    for (std::size_t n = 0; n < notes; ++n) {
        for (const detail::StoredItem& item : db.notes[n].items) {
            std::size_t d = Distance(name, item.name);
            if (d < bestDistance) {
                bestDistance = d;
                best = item.name.str();
            }
        }
    }
    return best.empty() ? "" : "; did you mean " + best + "?";
}

std::string ColumnName(std::size_t index, const ColumnDef& column) {
    return "column " + std::to_string(index + 1) + " \"" + column.title + "\"";
}

}  // namespace

std::string DescriptionWarning::ToString(const std::string& file) const {
    std::string out = file.empty() ? "" : file + ":";
    if (place.line > 0) {
        out += std::to_string(place.line) + ":" + std::to_string(place.column) + ":";
    }
    return out + (out.empty() ? "" : " ") + "warning: " + message;
}

std::vector<DescriptionWarning> DescriptionWarnings(const LoadedDescription& loaded) {
    std::vector<DescriptionWarning> warnings;
    const detail::Database* db = detail::FindDatabase(loaded.database);
    // The names each column gives: its item, then its formula's items.
    std::vector<Wanted> wanted;
    std::vector<std::vector<FormulaItemName>> formulaNames(loaded.columns.size());
    for (std::size_t c = 0; c < loaded.columns.size(); ++c) {
        const ColumnDef& column = loaded.columns[c];
        if (!column.itemName.empty()) {
            wanted.push_back({column.itemName});
        }
        formulaNames[c] = FormulaItemNames(column.formula);
        for (const FormulaItemName& name : formulaNames[c]) {
            wanted.push_back({name.name});
        }
    }
    // A file without notes has no items to compare with.
    bool lookUp = db != nullptr && !db->notes.empty();
    if (lookUp) {
        FindHeld(*db, wanted);
    }
    std::size_t next = 0;  // the column's first name in wanted
    for (std::size_t c = 0; c < loaded.columns.size(); ++c) {
        const ColumnDef& column = loaded.columns[c];
        ColumnPlaces places = c < loaded.columnPlaces.size() ? loaded.columnPlaces[c] : ColumnPlaces{};
        if (!column.itemName.empty() && column.formula.empty()) {
            // An item is shown as the core converts it: the column's formats never apply.
            const struct {
                const char* member;
                DescriptionPlace place;
                bool given;
            } formats[] = {
                {"numberFormat", places.numberFormat, places.numberFormat.line > 0},
                {"timeFormat", places.timeFormat, places.timeFormat.line > 0},
                {"fixedNumbers", places.fixedNumbers,
                 places.fixedNumbers.line > 0 && (column.flags & kColumnFlagFixedNumbers) != 0},
            };
            for (const auto& format : formats) {
                if (format.given) {
                    warnings.push_back({format.place, ColumnName(c, column) + ": \"" + format.member +
                                                          "\" changes nothing in a column that shows its item \"" +
                                                          column.itemName +
                                                          "\" as the core converts it; to format the item, write "
                                                          "\"formula\": \"" + column.itemName + "\" in place of \"item\": \"" +
                                                          column.itemName + "\""});
                }
            }
        }
        if (!column.itemName.empty()) {
            if (lookUp && !wanted[next].held) {
                warnings.push_back({places.item, ColumnName(c, column) + ": no document holds the item \"" +
                                                     column.itemName + "\"" +
                                                     (column.formula.empty() ? ", so every cell of the column is empty"
                                                                             : ", so every cell comes from the formula") +
                                                     NearName(*db, column.itemName)});
            }
            ++next;
        }
        for (const FormulaItemName& name : formulaNames[c]) {
            if (lookUp && !wanted[next].held) {
                warnings.push_back({places.formula, ColumnName(c, column) + ": the formula names " + name.name +
                                                        " (at its line " + std::to_string(name.line) + ", column " +
                                                        std::to_string(name.column) +
                                                        "), an item no document holds, so it reads as empty text (\"\") "
                                                        "in every document" +
                                                        NearName(*db, name.name)});
            }
            ++next;
        }
    }
    return warnings;
}

}  // namespace notescore
