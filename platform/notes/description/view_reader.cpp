// The view and the selection: columns with their formulas compiled to be checked, and
// entries as note IDs, {"note": id, "missing": true} or, in the view, category labels.
#include "view_reader.h"

#include <string>

#include "format_reader.h"
#include "notescore/formula.h"
#include "notescore/timedate.h"

namespace notescore::detail {

namespace {

// Reads a description's view and selection out of the JSON reader into a PendingDescription. Both
// entry points share one reader, so each call picks up where the last one stopped and leaves the
// reader past the value it took. A view yields columns, each with its places and compiled formula
// kept at the same index in parallel vectors, and entries. Entries of the view and of the
// selection go through the same routine, with a flag that admits category labels in the view
// alone.
class ViewReader {
public:
    // json_ refers to the reader inside in, not to a copy, so reads through either member move the
    // same position. The DescriptionReader must outlive this object.
    explicit ViewReader(DescriptionReader& in) : in_(in), json_(in.json) {}

    void ReadView(PendingDescription& out) {
        in_.ExpectKind(JsonKind::Object, "\"view\"");
        json_.BeginObject();
        std::string key;
        TextPos keyPos;
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "title") {
                out.viewTitle = in_.ReadText("the view title");
            } else if (Key(key) == "columns") {
                in_.ExpectKind(JsonKind::Array, "\"columns\"");
                json_.BeginArray();
                while (json_.NextElement()) {
                    // Taken before the element is read, so that the message points at the column
                    // that is one too many.
                    TextPos pos = json_.Here();
                    // Tested before the column is added: with 65,535 columns stored, the next
                    // element fails.
                    if (out.columns.size() == 0xFFFF) {
                        in_.Fail(pos, "a view has at most 65,535 columns");
                    }
                    // Both slots are added before ReadColumn runs, since it fills them through
                    // references. Nothing else may grow these vectors during that call, or the
                    // references would dangle. One slot per column keeps index i the same in all
                    // three vectors.
                    out.columnPlaces.emplace_back();
                    out.compiledFormulas.emplace_back();
                    out.columns.push_back(ReadColumn(out.columnPlaces.back(), out.compiledFormulas.back()));
                }
            } else if (Key(key) == "entries") {
                // Set even when the array is empty, so "entries": [] can be told from a view
                // without the member.
                out.hasEntries = true;
                in_.ExpectKind(JsonKind::Array, "\"entries\"");
                json_.BeginArray();
                while (json_.NextElement()) {
                    out.entries.push_back(ReadEntry(true));
                }
            } else {
                in_.UnknownMember(keyPos, key, "the view", "title, columns, entries");
            }
        }
    }

    void ReadSelection(PendingDescription& out) {
        // Set before the value is looked at, so an explicit null also counts as a selection given.
        // Null then sets selectionIsNull, while [] leaves just an empty list.
        out.hasSelection = true;
        if (json_.Peek() == JsonKind::Null) {
            json_.ReadNull();
            out.selectionIsNull = true;
            return;
        }
        in_.ExpectKind(JsonKind::Array, "\"selection\"");
        json_.BeginArray();
        while (json_.NextElement()) {
            out.selection.push_back(ReadEntry(false));
        }
    }

private:
    static DescriptionPlace Place(const TextPos& pos) { return {pos.line, pos.column}; }

    // The column, and in places where its members stand, for the warnings of the load; its
    // formula compiled in compiled.
    ColumnDef ReadColumn(ColumnPlaces& places, std::vector<uint8_t>& compiled) {
        in_.ExpectKind(JsonKind::Object, "a column");
        json_.BeginObject();
        ColumnDef column;
        // The formats are set before any member is read, so a column that names neither keeps
        // general numbers and the default time format.
        column.numberFormat = NumberFormat{{0, NUMBER_GENERAL, 0, 0}};
        column.timeFormat = DefaultTimeFormat();
        std::string key;
        TextPos keyPos;
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "title") {
                column.title = in_.ReadNulFreeText("a column title");
            } else if (Key(key) == "item") {
                // The places of the item and the formula are those of their values, taken before
                // the read moves on; the other three are the places of their keys.
                places.item = Place(json_.Here());
                column.itemName = in_.ReadNulFreeText("a column's item name");
            } else if (Key(key) == "formula") {
                // A formula that does not compile could never reach a column descriptor:
                // say so here, where the file can be mended.
                TextPos pos = json_.Here();
                places.formula = Place(pos);
                column.formula = in_.ReadNulFreeText("a column formula");
                FormulaError formulaError;
                // An empty formula is not compiled and leaves compiled empty. For any other text,
                // empty bytes mean that compilation failed.
                if (!column.formula.empty()) {
                    compiled = CompileFormulaBytes(column.formula, &formulaError);
                    if (compiled.empty()) {
                        in_.Fail(pos, "the formula does not compile: " + formulaError.message);
                    }
                }
            } else if (Key(key) == "flags") {
                // The new number replaces the earlier flags except for the fixed-numbers bit,
                // which is carried over. So "fixedNumbers": true followed by "flags": 0 still ends
                // with that bit set.
                column.flags = static_cast<uint32_t>(in_.ReadInteger("column flags", 0, 0xFFFFFFFFu)) |
                               (column.flags & kColumnFlagFixedNumbers);
            } else if (Key(key) == "fixedNumbers") {
                places.fixedNumbers = Place(keyPos);
                if (in_.ReadFlag("\"fixedNumbers\"")) {
                    column.flags |= kColumnFlagFixedNumbers;
                } else {
                    // Clears this one bit and keeps the rest of an earlier "flags".
                    column.flags &= ~kColumnFlagFixedNumbers;
                }
            } else if (Key(key) == "numberFormat") {
                places.numberFormat = Place(keyPos);
                ReadFormatBytes(in_, column.numberFormat.bytes, true);
            } else if (Key(key) == "timeFormat") {
                places.timeFormat = Place(keyPos);
                ReadFormatBytes(in_, column.timeFormat.bytes, false);
            } else {
                in_.UnknownMember(keyPos, key, "a column",
                                  "title, item, formula, flags, fixedNumbers, numberFormat, timeFormat");
            }
        }
        return column;
    }

    // A view entry or a selected ID: an ID (number or string), {"note": id, "missing": bool}
    // or, in the view, {"category": "label"}.
    EntryRef ReadEntry(bool inView) {
        EntryRef ref;
        // Kept apart from ref.pos, which moves to the ID once "note" is read; a complaint about
        // the whole object needs its start.
        const TextPos start = json_.Here();
        ref.pos = start;
        JsonKind kind = json_.Peek();
        if (kind != JsonKind::Object) {
            // A bare entry must be a number or a string, the two forms an ID may take.
            if (kind != JsonKind::Number && kind != JsonKind::String) {
                in_.Fail(ref.pos, std::string(inView ? "a view entry" : "a selected entry") +
                                      " is a note id, {\"note\": id}" + (inView ? " or {\"category\": \"...\"}" : "") +
                                      ", not " + JsonKindName(kind));
            }
            ref.id = in_.ReadId("a note id");
            return ref;
        }
        json_.BeginObject();
        bool hasNote = false;
        bool hasCategory = false;
        std::string key;
        TextPos keyPos;
        while (json_.NextMember(key, keyPos)) {
            if (Key(key) == "note") {
                ref.pos = json_.Here();
                ref.id = in_.ReadId("a note id");
                hasNote = true;
            } else if (Key(key) == "missing") {
                ref.mayBeMissing = in_.ReadFlag("\"missing\"");
            } else if (inView && Key(key) == "category") {
                // The label is read to move past it, and its text is dropped: the entry records
                // only that it is a category.
                in_.ReadText("a category label");
                hasCategory = true;
            } else {
                in_.UnknownMember(keyPos, key, inView ? "a view entry" : "a selected entry",
                                  inView ? "note, missing, category" : "note, missing");
            }
        }
        // Equal flags mean both members or neither. In a selection hasCategory stays false, so the
        // test comes down to requiring "note"; {"missing": true} alone fails in either list.
        if (hasNote == hasCategory) {
            in_.Fail(start, inView ? "a view entry object has either \"note\" or \"category\""
                                   : "a selected entry object needs \"note\"");
        }
        ref.isCategoryLabel = hasCategory;
        return ref;
    }

    DescriptionReader& in_;
    JsonReader& json_;
};

}  // namespace

void ReadView(DescriptionReader& in, PendingDescription& out) {
    ViewReader(in).ReadView(out);
}

void ReadSelection(DescriptionReader& in, PendingDescription& out) {
    ViewReader(in).ReadSelection(out);
}

}  // namespace notescore::detail
