// A small note with an item of every type, well formed and not, that fuzzed formulas run
// against.
#pragma once

#include "note_model.h"
#include "notescore/timedate.h"
#include "notescore/value.h"

namespace fuzzing {

// Starts from a zeroed value for ParseIsoTime to fill. SampleNote passes a date with a time, a
// date alone and a time alone.
inline TimeDate Time(const char* iso) {
    TimeDate t{};
    notescore::ParseIsoTime(iso, t);
    return t;
}

inline notescore::detail::StoredNote SampleNote() {
    using notescore::Value;
    notescore::detail::StoredNote note;
    note.id = 0x20FA;
    note.created = Time("2004-06-01 13:45:00");
    note.modified = Time("2004-06-02 08:00:00");
    auto add = [&note](const char* name, const Value& value) {
        std::vector<uint8_t> bytes;
        notescore::EncodeValue(value, bytes);
        note.items.push_back({name, bytes});
    };
    add("Subject", Value::Text("Quarterly <report> & \"more\""));
    add("Tags", Value::TextList({"red", "green", "", "blue"}));
    add("Amount", Value::Number(12.5));
    add("Counts", Value::Numbers({1, 2, 3}));
    add("Ranged", Value::Numbers({1, 2}, {{5, 9}}));
    add("Due", Value::Time(Time("2004-06-01")));
    add("Dates", Value::Times({Time("2004-06-01"), Time("13:45")}, {{Time("2004-01-01"), Time("2004-12-31")}}));
    add("Blob", Value::Raw(0x1234, {1, 2, 3}));
    add("ShortTime", Value::Raw(TYPE_TIME, {1}));
    add("ListPastTheEnd", Value::Raw(TYPE_NUMBER_RANGE, {5, 0, 3, 0, 0}));
    // Characters of two, three and four bytes, Greek capitals, and a name beyond ASCII.
    add("Größe", Value::TextList({"Łódź 山田😀", "ΟΔΥΣΣΕΑΣ", "CN=Jürgen Groß/OU=Vertrieb/O=Acme"}));
    // A text of bytes that are not UTF-8, as a raw value can hold it.
    add("Latin", Value::Text("Gr\xF6\xDF"
                             "e \xE5\xB1"));
    return note;
}

}  // namespace fuzzing
