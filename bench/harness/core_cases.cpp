// The list cell timed inside the core: one note holding two long text lists, and one cell
// of a formula over them computed as the row writer computes it.
#include "core_cases.h"
#include "clock.h"

#include <unordered_set>
#include <vector>

#include "formula_cell.h"
#include "notes_api.h"
#include "notescore/audit.h"
#include "notescore/database.h"
#include "notescore/value.h"

namespace bench {
namespace {

// Numbering starts at 1: the prefix "entry " with a count of 3 gives "entry 1", "entry 2" and
// "entry 3". Different prefixes therefore give lists with no entry in common.
std::vector<std::string> Entries(const char* prefix, int count) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        entries.push_back(prefix + std::to_string(i));
    }
    return entries;
}

// Returns distinct times in one of two layouts. Where a standard set hashes an integer to itself,
// multiples of its bucket count all fall into one bucket, which makes the strided list the worst
// case for such a set.
std::vector<TimeDate> Times(int count, bool strides) {
    // The set is built only to ask how many buckets the library really allots, which may be more
    // than the count requested.
    const uint64_t stride = std::unordered_set<uint64_t>(static_cast<std::size_t>(count)).bucket_count();
    std::vector<TimeDate> times;
    for (int i = 1; i <= count; ++i) {
        const auto n = static_cast<uint64_t>(i);
        uint64_t bits = strides ? n * stride : (uint64_t{2453158} << 32) | n;  // on 2004-06-01
        // The low 32 bits go into the first word and the high 32 into the second. The third
        // consecutive time is thus the words 3 and 2453158.
        times.push_back(TimeDate{{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)}});
    }
    return times;
}

}  // namespace

// The callback passed to EvaluateFormula fills resultEntries and seconds through references, so
// both are complete once that call returns. The note is closed before the status is looked at, on
// success and failure alike.
double TimeListCell(const std::string& formulaText, int entries, int& resultEntries, std::string& why) {
    notescore::ResetCore();
    uint32_t database = notescore::CreateDatabase("lists");
    notescore::AddNote(database, 4);
    notescore::AddItem(database, 4, "List", notescore::Value::TextList(Entries("entry ", entries)));
    notescore::AddItem(database, 4, "Other", notescore::Value::TextList(Entries("other ", entries)));
    notescore::AddItem(database, 4, "Steps", notescore::Value::Times(Times(entries, false)));
    notescore::AddItem(database, 4, "Strides", notescore::Value::Times(Times(entries, true)));
    uint32_t note = 0;
    if (NoteOpen(database, 4, 0, &note) != 0) {
        why = "the note does not open";
        return -1;
    }
    resultEntries = 0;
    // The clock starts after the lists are stored and the note is open, so the setup is not timed.
    double start = Now();
    double seconds = 0;
    // Timed up to the last entry read, as the row writer reads a text list's entries.
    auto readEntries = [&](const uint8_t* bytes, uint32_t) {
        Status status = 0;
        // The result begins with a two-byte type, and for a text list a two-byte entry count
        // follows. TextListEntry is given the address of that count, past the type.
        if (notescore::ReadU16(bytes) == TYPE_TEXT_LIST) {
            uint16_t count = notescore::ReadU16(bytes + 2);
            for (uint16_t i = 0; i < count && status == 0; ++i) {
                char* text = nullptr;
                uint16_t length = 0;
                status = TextListEntry(bytes + 2, 0, i, &text, &length);
            }
            resultEntries = count;
        } else {
            // Any other type counts as one entry, even when the value is itself a list, such as a
            // list of times.
            resultEntries = 1;
        }
        // The clock stops inside the callback, so whatever EvaluateFormula does after it returns
        // is not in the figure.
        seconds = Now() - start;
        return status;
    };
    Status status = support::EvaluateFormula(formulaText, note, readEntries);
    NoteClose(note);
    if (status != 0) {
        why = "the cell failed with status " + std::to_string(status);
        return -1;
    }
    notescore::ResetCore();
    return seconds;
}

}  // namespace bench
