// A small note for formula tests, and helpers to state expected values briefly and to check
// a table of formulas against their values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "note_model.h"
#include "notescore/audit.h"
#include "notescore/formula.h"
#include "notescore/timedate.h"
#include "notescore/value.h"

namespace formula_test {

// Takes a date, a time of day or both, as in "2004-06-01", "13:45" and "2004-06-01 13:45:00". The
// parse result is not checked, so pass only texts that parse.
inline TimeDate T(const char* iso) {
    TimeDate t{};
    notescore::ParseIsoTime(iso, t);
    return t;
}

// The encoding starts with the type word, so comparing these bytes checks the type together with
// the entries and ranges.
inline std::vector<uint8_t> Bytes(const notescore::Value& value) {
    std::vector<uint8_t> bytes;
    notescore::EncodeValue(value, bytes);
    return bytes;
}

inline notescore::Value Texts(std::vector<std::string> entries) {
    return notescore::Value::TextList(std::move(entries));
}

inline notescore::Value Numbers(std::vector<double> numbers) {
    return notescore::Value::Numbers(std::move(numbers));
}

// A formula and the value it gives.
struct Case {
    const char* formula;
    notescore::Value expected;
};

// Evaluates each formula against the note and expects its value, then nothing left behind.
inline void ExpectValues(const notescore::detail::StoredNote& note, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        notescore::FormulaError error;
        notescore::Value result;
        ASSERT_EQ(notescore::EvaluateFormula(c.formula, &note, result, &error), 0) << error.message;
        EXPECT_EQ(Bytes(result), Bytes(c.expected));
    }
    EXPECT_TRUE(notescore::LibraryLeftNothing()) << notescore::AuditReport();
}

// Appends straight to the note's list without looking for an item of the same name.
inline void AddItem(notescore::detail::StoredNote& note, const char* name, const notescore::Value& value) {
    note.items.push_back({name, Bytes(value)});
}

inline const uint16_t kRawType = 0x1234;

// The note every table formula runs against.
inline notescore::detail::StoredNote SampleNote() {
    using notescore::Value;
    // Expected results elsewhere are worked out from these values, such as Amount * 2 giving 25
    // and @NoteID giving NT00000123.
    notescore::detail::StoredNote note;
    note.id = 0x123;
    note.created = T("2004-06-01 13:45:00");
    note.modified = T("2004-06-02 08:00:00");
    AddItem(note, "Subject", Value::Text("Quarterly report"));
    AddItem(note, "Tags", Value::TextList({"red", "green", "blue"}));
    AddItem(note, "Amount", Value::Number(12.5));
    AddItem(note, "Counts", Value::Numbers({1, 2, 3}));
    AddItem(note, "Ranged", Value::Numbers({1, 2}, {{5, 9}}));
    AddItem(note, "Due", Value::Time(T("2004-06-01")));
    AddItem(note, "Dates", Value::Times({T("2004-06-01"), T("2004-07-15")}, {{T("2004-01-01"), T("2004-12-31")}}));
    AddItem(note, "Blob", Value::Raw(kRawType, {1, 2, 3}));
    AddItem(note, "Name", Value::Text("  john   SMITH  "));
    return note;
}

}  // namespace formula_test
