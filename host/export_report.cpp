// The host's report after a failed export: where it stopped, from what the filter asked of
// the core last (the note, the item name or formula text, matched to the view's columns),
// and what each of the filter's statuses means.
#include "export_report.h"

#include <cstdio>
#include <optional>

#include "notescore/database.h"
#include "notescore/formula.h"
#include "notescore/status.h"
#include "number_text.h"
#include "resource.h"

namespace host {
namespace {

// What the filter compiles in place of a formula it could not take over: one that could
// not be decompiled, or whose decompiled text does not fit its field.
constexpr const char kDecompileFailureText[] = "Unable to decompile formula.\n";

// The filter's fields for a column's formula text and item name, with their terminating NUL:
// the filter asks for a longer name cut at its field's end.
constexpr std::size_t kFormulaFieldBytes = 10128;
constexpr std::size_t kItemFieldBytes = 128;

std::string NoteName(uint32_t id) {
    char text[40];
    std::snprintf(text, sizeof text, "0x%X (%u)", static_cast<unsigned>(id), static_cast<unsigned>(id));
    return text;
}

// A formula as one line: its line breaks shown as "\n", and cut when it is long.
std::string OneLine(const std::string& text) {
    constexpr std::size_t kShown = 200;
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < kShown; ++i) {
        if (text[i] == '\n') {
            out += "\\n";
        } else if (text[i] != '\r') {
            out += text[i];
        }
    }
    if (out.size() >= kShown) {
        out += "... (" + Grouped(text.size()) + " characters)";
    }
    return out;
}

// The column's formula as the core shows it back; false when it cannot be worked out.
bool DecompiledText(const notescore::ColumnDef& column, std::string& source) {
    std::vector<uint8_t> compiled = notescore::CompileFormulaBytes(column.formula);
    return !compiled.empty() && notescore::DecompileFormulaBytes(compiled.data(), compiled.size(), source);
}

// The text the filter compiles for the column's cells: its decompiled formula, or the
// decompile-failure text when that cannot be had or does not fit the filter's field.
std::string TakenOverText(const notescore::ColumnDef& column) {
    std::string source;
    if (!DecompiledText(column, source) || source.size() >= kFormulaFieldBytes) {
        return kDecompileFailureText;
    }
    return source;
}

// The columns (0-based) whose cells ask what the filter asked last: the item by that name,
// or, given formulaText, the formula by that text.
std::vector<std::size_t> ColumnsAsking(const notescore::ExportActivity& a, const std::string* formulaText,
                                       const std::vector<notescore::ColumnDef>& columns) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const notescore::ColumnDef& column = columns[i];
        bool asks = false;
        if (formulaText != nullptr) {
            asks = !column.formula.empty() && TakenOverText(column) == *formulaText;
        } else if (a.lastAsked == notescore::ExportActivity::Asked::Item) {
            // The filter asks for a name cut at its field's end, and the record keeps the
            // first bytes of a longer one.
            std::string_view asked = std::string_view(column.itemName).substr(0, kItemFieldBytes - 1);
            asks = a.itemNameCut ? asked.substr(0, a.itemNameLength) == a.itemName() && asked.size() > a.itemNameLength
                                 : asked == a.itemName();
        }
        if (asks) {
            found.push_back(i);
        }
    }
    return found;
}

// "column 2 \"Amount\"", or for several "column 2 \"Amount\" or 5 \"Total\"".
std::string ColumnNames(const std::vector<std::size_t>& indexes, const std::vector<notescore::ColumnDef>& columns) {
    std::string text = "column ";
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        if (k > 0) {
            text += k + 1 == indexes.size() ? " or " : ", ";
        }
        text += std::to_string(indexes[k] + 1) + " \"" + columns[indexes[k]].title + "\"";
    }
    return text;
}

// Hints for a formula that met a value of the wrong type in a document, from the items it
// names: one that this document lacks and others hold, and an empty list written [] (a text
// list) where numbers were meant.
void TypeFailureHints(const StopPlace& place, const std::string& formulaText, std::vector<std::string>& lines) {
    const notescore::ExportActivity& a = place.activity;
    std::optional<notescore::ItemNameIndex> made;
    const notescore::ItemNameIndex* names = place.names;
    for (const notescore::FormulaItemName& item : notescore::FormulaItemNames(formulaText)) {
        notescore::Value value;
        if (!notescore::GetItem(place.database, a.noteId, item.name, value)) {
            if (names == nullptr) {
                names = &made.emplace(place.database);
            }
            const notescore::ItemNameIndex::Name* held = names->Find(item.name);
            if (held == nullptr) {
                continue;  // no document holds it: the load's warnings said so
            }
            std::size_t lacking = names->Documents() - held->documents;
            lines.push_back("hint: " + Grouped(lacking) + " of " + Grouped(names->Documents()) + " documents " +
                            (lacking == 1 ? "lacks " : "lack ") + item.name +
                            ", which reads as empty text (\"\") there; to give such documents a value of their own, "
                            "write the formula as @If(@IsAvailable(" +
                            item.name + "); " + OneLine(formulaText) + "; ...), with their value in place of ...");
        } else if (value.type == TYPE_TEXT_LIST && value.texts.empty()) {
            lines.push_back("hint: " + item.name +
                            " is an empty list in this document, and [] in a description is an "
                            "empty text list; write {\"numbers\": []} for an empty number list, {\"times\": []} for "
                            "an empty time list");
        }
    }
}

}  // namespace

std::vector<std::string> DescribeStopPlace(const StopPlace& place) {
    const notescore::ExportActivity& a = place.activity;
    std::vector<std::string> lines;
    if (!a.noteAsked) {
        return lines;
    }
    std::string document = "document " + NoteName(a.noteId);
    std::size_t before = a.notesOpened > 0 ? a.notesOpened - (a.noteOpened ? 1 : 0) : 0;
    std::string rows = before == 0   ? " (the first document of the export)"
                       : before == 1 ? " (1 document was written before it)"
                                     : " (" + Grouped(before) + " documents were written before it)";
    if (place.status == MSG_WRITE_OUTPUT_FILE) {
        // Writes reach the file through a buffer, so the write that failed may hold rows of
        // earlier documents: the documents handed over are not what reached the file, which
        // the page's own line tells.
        lines.push_back("the write failed while the filter wrote " + document);
        return lines;
    }
    if (!a.noteOpened) {
        lines.push_back("it stopped at " + document + ", which could not be opened" + rows);
        return lines;
    }
    if (place.closeFailed) {
        lines.push_back("it stopped closing " + document + ", after its last column" + rows);
        return lines;
    }
    const bool formula = a.lastAsked == notescore::ExportActivity::Asked::FormulaCompiled ||
                         a.lastAsked == notescore::ExportActivity::Asked::FormulaEvaluated;
    const std::string formulaText = formula ? notescore::FormulaTextAsked(a) : std::string();
    if (a.lastAsked == notescore::ExportActivity::Asked::Nothing || place.columns == nullptr ||
        (formula && formulaText.empty())) {
        lines.push_back("it stopped at " + document + rows);
        return lines;
    }
    const std::vector<notescore::ColumnDef>& columns = *place.columns;
    const std::vector<std::size_t> matches = ColumnsAsking(a, formula ? &formulaText : nullptr, columns);
    std::string where = "it stopped at " + document;
    if (!matches.empty()) {
        where += ", " + ColumnNames(matches, columns);
    }
    if (!formula) {
        // Several columns, or none, may show the item: the name is what can be told.
        if (matches.size() != 1) {
            const std::string name = std::string(a.itemName()) + (a.itemNameCut ? "..." : "");
            where += matches.empty() ? ", at the item \"" + name + "\"" : ", which show the item \"" + name + "\"";
        }
        lines.push_back(where + rows);
        return lines;
    }
    lines.push_back(where + ", in " + (matches.size() > 1 ? "their" : "its") + " formula: " + OneLine(formulaText) +
                    rows);
    if (place.status == notescore::ERR_FORMULA_TYPE) {
        std::string why = notescore::ExplainTypeFailure(place.database, a.noteId, formulaText);
        if (!why.empty()) {
            lines.push_back(why);
        }
        TypeFailureHints(place, formulaText, lines);
    }
    if (formulaText == kDecompileFailureText && matches.size() == 1) {
        std::string source;
        std::size_t length = DecompiledText(columns[matches[0]], source) ? source.size() : 0;
        if (length >= kFormulaFieldBytes) {
            lines.push_back("the column's formula is " + Grouped(length) +
                            " characters long as the core shows it back, and the filter takes at most " +
                            Grouped(kFormulaFieldBytes - 1) +
                            ": it compiled its text for a formula it cannot take instead. Shorten the formula "
                            "(see docs/formulas.md)");
        } else {
            lines.push_back(
                "the filter could not decompile the column's formula and compiled its text for a "
                "formula it cannot take instead");
        }
    }
    return lines;
}

const char* FilterStatusMeaning(Status status) {
    switch (status) {
        case MSG_OPEN_OUTPUT_FILE: return "the page cannot be created";
        case MSG_NO_SELECTION_LIST: return "the view record holds no selection table";
        case MSG_NULL_DATABASE: return "the view record holds no database handle";
        case MSG_OPEN_NOTE: return "a note cannot be opened";
        case MSG_CLOSE_NOTE: return "a note cannot be closed";
        case MSG_WRITE_OUTPUT_FILE: return "a write to the page failed";
        case MSG_TOO_MANY_COLUMNS: return "the view has more columns than the filter can export";
        case MSG_LOCK_FAILED: return "a Notes memory block could not be locked";
        case MSG_MALFORMED_RESULT: return "a value from Notes does not hold what it announces";
        default: return nullptr;
    }
}

const char* FilterStatusAdvice(Status status) {
    switch (status) {
        case MSG_NO_SELECTION_LIST:
            return "the description says \"selection\": null; give it a selection array, even an empty one";
        case MSG_WRITE_OUTPUT_FILE:
            return "the disk is full or a file-size limit (ulimit -f) was reached: free space, or write the page "
                   "elsewhere with -o, and export again";
        case MSG_MALFORMED_RESULT:
            return "the Notes core handed the filter a damaged value (a formula result, or a read of the view): a "
                   "fault of the "
                   "core, not of the description";
        default: return nullptr;
    }
}

}  // namespace host
