// The warnings of a loaded description. Each name a column gives is looked up once in the
// index of the database's item names, so the pass is linear in the items and the names of
// the file; near names are looked for only for the lines given.
#include "notescore/description_warnings.h"

#include <cstdio>
#include <string_view>

#include "notescore/database.h"
#include "notescore/formula.h"

namespace notescore {
namespace {

// The values index kLeftOut, given_ and leftOut_, and kKinds is their size. A new kind goes before
// kKinds and needs its text at the same position in kLeftOut.
enum Kind : std::size_t {
    kFormatOnItemColumn,
    kItemNoDocumentHolds,
    kFormulaNameNoDocumentHolds,
    kTextUnderFormat,
    kKinds,
};

// What the line counting the lines left out of a kind says of them.
const char* const kLeftOut[kKinds] = {
    "formats on columns that show their item",
    "columns whose item no document holds",
    "names in formulas of items no document holds",
    "formats on columns whose item documents hold as text",
};

std::string Count(std::size_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right, so an insertion never shifts the places still to come:
    // "1234567" becomes "1234,567", then "1,234,567".
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

// A name or title as a line shows it: a long one by its start and its length, so that a
// line stays a line whatever the file holds.
std::string Shown(std::string_view text) {
    constexpr std::size_t kShown = 80;
    if (text.size() <= kShown) {
        return std::string(text);
    }
    // A title of 1,500 bytes is shown as its first 80, followed by "... (1,500 characters)".
    return std::string(text.substr(0, kShown)) + "... (" + Count(text.size()) + " characters)";
}

std::string ColumnName(std::size_t index, const ColumnDef& column) {
    return "column " + std::to_string(index + 1) + " \"" + Shown(column.title) + "\"";
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Only A to Z are folded, by hand, so the result does not depend on the locale; other bytes
    // must be equal.
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The formula with the blanks around it left out.
std::string_view Trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // The search from the end must succeed, because a character that is not a blank was found
    // above; the length is therefore at least 1.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// One walk over the columns, gathering the warnings in out_. It keeps references to the
// description and the index, which must outlive it, and Run moves the result out, so an object
// serves for one run.
class Pass {
public:
    Pass(const LoadedDescription& loaded, const ItemNameIndex& names, std::size_t linesPerKind)
        : loaded_(loaded), names_(names), cap_(linesPerKind) {}

    std::vector<DescriptionWarning> Run() {
        for (std::size_t c = 0; c < loaded_.columns.size(); ++c) {
            Column(c);
        }
        // These totals are known only after the last column, so their lines come at the end, with
        // an empty place because they belong to no single column.
        for (std::size_t k = 0; k < kKinds; ++k) {
            if (leftOut_[k] > 0) {
                out_.push_back(
                    {{},
                     Count(leftOut_[k]) + " more " + kLeftOut[k] + " (the first " + Count(cap_) + " are said above)"});
            }
        }
        return std::move(out_);
    }

private:
    // Whether a line of this kind is given; counts it either way.
    bool Give(Kind kind) {
        // A cap of 0 means no limit. With a cap of 2 and five warnings of a kind, two are given
        // and leftOut_ reaches 3, which Run reports as "3 more". Because a call counts, callers
        // must test their other conditions first and then write the line when this returns true.
        if (cap_ == 0 || given_[kind] < cap_) {
            ++given_[kind];
            return true;
        }
        ++leftOut_[kind];
        return false;
    }

    // With no documents at all, every name counts as held; otherwise each item named in an empty
    // database would bring a warning.
    bool Held(const std::string& name) const { return names_.Documents() == 0 || names_.Find(name) != nullptr; }

    // Called only while a line that Give has allowed is being built, so names whose lines are left
    // out cost no search.
    std::string Near(const std::string& name) const {
        std::string near = names_.NearName(name);
        return near.empty() ? "" : "; did you mean " + Shown(near) + "?";
    }

    void Column(std::size_t c) {
        const ColumnDef& column = loaded_.columns[c];
        // columnPlaces may be shorter than columns; a column beyond its end gets empty places
        // instead of a read past the vector.
        ColumnPlaces places = c < loaded_.columnPlaces.size() ? loaded_.columnPlaces[c] : ColumnPlaces{};
        const std::string name = ColumnName(c, column);
        if (!column.itemName.empty() && column.formula.empty()) {
            // An item is shown as the core converts it: the column's formats never apply.
            const struct {
                // A member counts as given when its place has a line. fixedNumbers also needs its
                // flag set on the column, so writing the member without turning it on brings no
                // warning.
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
                // given is tested before Give, so absent formats are not counted. A column with
                // all three formats can use up three lines of this kind.
                if (format.given && Give(kFormatOnItemColumn)) {
                    std::string item = Shown(column.itemName);
                    out_.push_back({format.place, name + ": \"" + format.member +
                                                      "\" changes nothing in a column that shows its item \"" + item +
                                                      "\" as the core converts it; to format the item, write "
                                                      "\"formula\": \"" +
                                                      item + "\" in place of \"item\": \"" + item + "\""});
                }
            }
        }
        // Checked whether or not there is a formula, since a column may have both; the message
        // then says that the cells come from the formula. Give stands last so that held items are
        // not counted.
        if (!column.itemName.empty() && !Held(column.itemName) && Give(kItemNoDocumentHolds)) {
            out_.push_back({places.item, name + ": no document holds the item \"" + Shown(column.itemName) + "\"" +
                                             (column.formula.empty() ? ", so every cell of the column is empty"
                                                                     : ", so every cell comes from the formula") +
                                             Near(column.itemName)});
        }
        if (column.formula.empty()) {
            return;
        }
        std::vector<FormulaItemName> formulaNames = FormulaItemNames(column.formula);
        for (const FormulaItemName& item : formulaNames) {
            if (!Held(item.name) && Give(kFormulaNameNoDocumentHolds)) {
                // The warning's place is that of the formula in the description, while the line
                // and column in the message count within the formula's own text.
                out_.push_back({places.formula, name + ": the formula names " + Shown(item.name) + " (at its line " +
                                                    std::to_string(item.line) + ", column " +
                                                    std::to_string(item.column) +
                                                    "), an item no document holds, so it reads as empty text (\"\") "
                                                    "in every document" +
                                                    Near(item.name)});
            }
        }
        // A formula that is one item shows a text value as it is, whatever the format says.
        if (formulaNames.size() == 1 && SameIgnoringCase(Trimmed(column.formula), formulaNames[0].name)) {
            // The formula " Amount " gets here when its one name is "amount"; "Amount + 1" does
            // not, as it is more than the name.
            TextUnderFormat(c, column, places, formulaNames[0].name);
        }
    }

    void TextUnderFormat(std::size_t c, const ColumnDef& column, const ColumnPlaces& places, const std::string& item) {
        const ItemNameIndex::Name* held = names_.Find(item);
        // An item that is not in the index, or that no document holds as text, leaves nothing to
        // warn of.
        if (held == nullptr || held->textDocuments == 0) {
            return;
        }
        // When both formats are given, numberFormat decides the place, the wording and the advice,
        // and timeFormat gets no line of its own.
        const bool number = places.numberFormat.line > 0;
        if (!number && places.timeFormat.line == 0) {
            return;
        }
        // Asked only after the checks above, so that columns without a problem do not use up the
        // cap.
        if (!Give(kTextUnderFormat)) {
            return;
        }
        Value value;
        std::string example;
        // Only a value of exactly one text is quoted, from the first document that holds the item
        // as text; for a list, or when the read fails, the example stays empty.
        if (GetItem(loaded_.database, held->firstText, held->spelling, value) && value.texts.size() == 1) {
            example = value.texts[0].size() > 40 ? value.texts[0].substr(0, 40) + "..." : value.texts[0];
        }
        // "0x", eight digits and the closing NUL take 11 bytes, so a 32-bit ID fits.
        char id[16];
        std::snprintf(id, sizeof id, "0x%X", static_cast<unsigned>(held->firstText));
        std::string documents = held->textDocuments == names_.Documents()
                                    ? "every document holds " + Shown(held->spelling) + " as text"
                                    : Count(held->textDocuments) + " of " + Count(names_.Documents()) +
                                          " documents hold " + Shown(held->spelling) + " as text";
        std::string mend = number ? "; write amounts as JSON numbers, without quotes (12.5, not \"12.5\")"
                                  : "; write dates and times as {\"time\": \"2004-06-01 09:30\"}";
        out_.push_back({number ? places.numberFormat : places.timeFormat,
                        ColumnName(c, column) + ": \"" + (number ? "numberFormat" : "timeFormat") + "\" applies to " +
                            (number ? "numbers" : "times") + ", but " + documents + " (document " + id + " holds \"" +
                            example + "\"), which the column shows as it is" + mend});
    }

    const LoadedDescription& loaded_;
    const ItemNameIndex& names_;
    const std::size_t cap_;
    std::size_t given_[kKinds] = {};
    std::size_t leftOut_[kKinds] = {};
    std::vector<DescriptionWarning> out_;
};

}  // namespace

// With a file and a place this gives "a.json:12:5: warning: ...". A line without a place, such as
// the totals, gives "a.json: warning: ...", and with neither the text starts at "warning:".
std::string DescriptionWarning::ToString(const std::string& file) const {
    std::string out = file.empty() ? "" : file + ":";
    if (place.line > 0) {
        out += std::to_string(place.line) + ":" + std::to_string(place.column) + ":";
    }
    return out + (out.empty() ? "" : " ") + "warning: " + message;
}

std::vector<DescriptionWarning> DescriptionWarnings(const LoadedDescription& loaded, const ItemNameIndex& names,
                                                    std::size_t linesPerKind) {
    return Pass(loaded, names, linesPerKind).Run();
}

std::vector<DescriptionWarning> DescriptionWarnings(const LoadedDescription& loaded) {
    // The temporary index lives until the end of this full expression, which covers the whole
    // pass. The 0 lifts the limit, so no line is left out.
    return DescriptionWarnings(loaded, ItemNameIndex(loaded.database), 0);
}

}  // namespace notescore
