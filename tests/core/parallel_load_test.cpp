// A description's notes read on several threads: whatever the windows and stretches cut,
// the database is the one a serial read gives, note for note and byte for byte; a text that
// is not a good description is read again serially and refused with the serial read's
// error, leaving nothing behind.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "db_state.h"
#include "description_stream.h"
#include "note_model.h"
#include "notescore/database.h"
#include "notescore/description.h"

using namespace notescore;

namespace {

using ParallelLoadTest = CoreTest;

// Cases fill this by position, as in {true, false, -1}, so reordering the fields would silently
// change what each case tests.
struct Layout {
    bool pretty = false;      // line breaks, tabs, white space before commas
    bool notesLast = false;   // the view and selection before the notes
    // This is the note's position counted from 1, not its ID: 11 picks the note with ID 77. -1
    // matches no position, so no note is enlarged.
    int hugeNoteAt = -1;      // a note far larger than any window
};

// Item values of every kind, some of them texts that hold ",{" or escaped quotes, so that
// a guess at where a note starts is sometimes wrong.
std::string Items(int n, bool huge) {
    std::string items = "{\"Customer\": \"Customer " + std::to_string(n) + " & \\\"Sons\\\"\", ";
    // Seen from the brace inside "Odd", the following quote, comma, space and quote read as a
    // member name, and the ':' that opens the next name completes the pair. The text there passes
    // for the start of an object. In "Comma" the inner quotes are escaped, so searches for "id":
    // followed by a number, as the tests below make, never hit it.
    items += "\"Odd\": \"x,{\", \":k\": \"v\", \"Comma\": \",{\\\"id\\\": 7}\", ";
    items += "\"Qty\": " + std::to_string(n * 3) + ", \"Price\": " + std::to_string(n) + ".25, ";
    items += "\"Tags\": [\"a\", \"b,{\", \"c\"], \"Counts\": [1, 2, " + std::to_string(n) + "], ";
    // 1 + n % 9 stays within 1 to 9, so the day always has two digits after the fixed 0: n = 8
    // gives 09 and n = 9 gives 01.
    items += "\"Due\": {\"time\": \"2004-06-0" + std::to_string(1 + n % 9) + " 09:30\"}, ";
    items += "\"Range\": {\"numbers\": [1], \"ranges\": [[2, 3]]}, \"Raw\": {\"type\": 4660, \"hex\": \"01 02\"}";
    if (huge) {
        items += ", \"Long\": [";
        // The 400 entries and their separators come to 5088 bytes, more than the largest stretch
        // in kLoads, 4096. Keep it above that if larger stretches are added.
        for (int i = 0; i < 400; ++i) {
            items += (i > 0 ? ", " : "") + std::string("\"entry ") + std::to_string(i) + "\"";
        }
        items += "]";
    }
    return items + "}";
}

// IDs are 7 times the note's position, so 30 notes run from 7 to 210. The replacements in the
// tests below search for these exact IDs and for the exact spacing of the compact layout, so a
// change here can leave them without a match.
std::string Description(int notes, const Layout& layout) {
    const std::string gap = layout.pretty ? "\n\t " : "";
    const std::string comma = layout.pretty ? " ,\n  " : ", ";
    std::string array = "[" + gap;
    for (int n = 1; n <= notes; ++n) {
        if (n > 1) {
            array += comma;
        }
        // n % 10 keeps the minute at two digits, so notes 5, 15 and 25 share the time 09:05.
        array += "{" + gap + "\"id\": " + std::to_string(n * 7) + ", \"created\": \"2004-06-01 09:0" +
                 std::to_string(n % 10) + "\"," + gap + "\"modified\": \"2004-06-02\", \"items\": " +
                 Items(n, n == layout.hugeNoteAt) + gap + "}";
    }
    array += gap + "]";
    // The selection marks notes 7 and 14 as missing so that the same view also loads with one note
    // or none, where one or both IDs do not exist.
    const std::string view = "\"view\": {\"title\": \"By customer\", \"columns\": [{\"title\": \"C\", \"item\": "
                             "\"Customer\"}, {\"title\": \"T\", \"formula\": \"Qty * 2\"}]}, \"selection\": [{\"note\": 7, \"missing\": true}, "
                             "{\"note\": 14, \"missing\": true}]";
    if (layout.notesLast) {
        return "{\"title\": \"Orders\", " + view + "," + gap + "\"notes\": " + array + "}\n";
    }
    return "{\"title\": \"Orders\", \"notes\": " + array + "," + gap + view + "}\n";
}

std::string TimeText(const TimeDate& t) {
    return std::to_string(t.innards[0]) + "/" + std::to_string(t.innards[1]);
}

// Everything a load gave: the notes with their times and every item's bytes, the entries,
// the selection's size and the columns; or the error.
std::string Outcome(bool loaded, const LoadedDescription& out, const DescriptionError& error) {
    // The leading word, "error" or "loaded", is what the tests check to know which kind of outcome
    // they hold. Returning here also keeps the database lookup below from running after a failed
    // load.
    if (!loaded) {
        return "error " + error.ToString();
    }
    std::string outcome = "loaded " + out.databaseTitle + "|" + out.viewTitle;
    for (const detail::StoredNote& note : detail::FindDatabase(out.database)->notes) {
        outcome += "\nnote " + std::to_string(note.id) + " " + TimeText(note.created) + " " + TimeText(note.modified);
        for (const detail::StoredItem& item : note.items) {
            // Built from the iterator range, the string keeps zero bytes inside an item, so the
            // comparison covers the full length.
            outcome += " " + item.name + "=" + std::string(item.bytes.begin(), item.bytes.end());
        }
    }
    for (NoteId id : CollectionEntries(out.collection)) {
        outcome += " entry " + std::to_string(id);
    }
    // Only whether there is a selection is recorded; the handle's value is left out.
    outcome += " selection " + std::string(out.selection != 0 ? "set" : "none");
    for (const ColumnSpec& column : out.columns) {
        outcome += " column " + column.title + "|" + column.itemName + "|" + column.formula;
    }
    return outcome;
}

std::string SerialOutcome(const std::string& text) {
    // Each load starts from a fresh core. The outcome is returned as a string because the next
    // reset comes before the two results are compared.
    ResetCore();
    LoadedDescription loaded;
    DescriptionError error;
    bool ok = LoadDescription(text, loaded, &error);
    return Outcome(ok, loaded, error);
}

std::string ParallelOutcome(const std::string& text, detail::ParallelLoad parallel, bool& readAgain) {
    ResetCore();
    // fmemopen takes a non-const pointer, but the stream is opened for reading only, so the text
    // is not written. The stream reads the caller's buffer directly, so the text must outlive it.
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (file == nullptr) {
        return "no stream";
    }
    LoadedDescription loaded;
    DescriptionError error;
    bool ok = detail::LoadDescriptionStream(file, 4096, loaded, &error, text.size(), parallel, &readAgain);
    std::fclose(file);
    std::string outcome = Outcome(ok, loaded, error);
    // A successful load rightly leaves its database alive, so only failures are checked. The
    // suffix is never part of a serial outcome, so anything left behind makes the caller's
    // comparison fail.
    if (!ok && !LiveObjects().empty()) {
        outcome += " but left " + AuditReport();
    }
    return outcome;
}

// Each pair is a thread count and a stretch size in bytes. A compact note takes at least 359
// bytes, so stretches of 5, 16 and 100 cut every note several times, 700 can hold one whole note,
// and 4096 holds several.
const detail::ParallelLoad kLoads[] = {{2, 5}, {3, 16}, {5, 100}, {4, 700}, {8, 4096}};

TEST_F(ParallelLoadTest, GoodTextsLoadAsASerialReadDoesWhereverTheyAreCut) {
    struct Case {
        const char* name;
        int notes;
        Layout layout;
    };
    const Case cases[] = {
        {"compact", 40, {}},
        {"pretty, white space before the commas", 40, {true, false, -1}},
        {"the notes after the view", 40, {false, true, -1}},
        {"a note larger than every window", 30, {false, false, 11}},
        {"the first note larger than every window", 12, {true, true, 1}},
        {"one note", 1, {}},
        {"no notes", 0, {true, false, -1}},
    };
    for (const Case& c : cases) {
        const std::string text = Description(c.notes, c.layout);
        const std::string expected = SerialOutcome(text);
        // Without this check, a text that both reads refused with the same error would pass as
        // equal.
        ASSERT_EQ(expected.rfind("loaded", 0), 0u) << c.name << ": " << expected;
        for (const detail::ParallelLoad& parallel : kLoads) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(parallel.threads) + " threads, stretches of " +
                         std::to_string(parallel.stretchBytes));
            // Starts at the value the test rejects, so the load has to clear it for the case to
            // pass.
            bool readAgain = true;
            EXPECT_EQ(ParallelOutcome(text, parallel, readAgain), expected);
            EXPECT_FALSE(readAgain) << "the notes were not read in parallel";
        }
    }
}

TEST_F(ParallelLoadTest, BadTextsAreReadAgainSeriallyAndRefusedWithItsError) {
    const std::string good = Description(30, {});
    // Works on a copy, so each case differs from the good text in one place. The first match is
    // replaced unless last is set: "id": 14 also begins 140 and 147, but the first match is the
    // second note.
    auto replaced = [&](const std::string& what, const std::string& with, bool last = false) {
        std::string text = good;
        std::size_t at = last ? text.rfind(what) : text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return text.replace(at, what.size(), with);
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string pretty = Description(30, {true, true, -1});
    const Case cases[] = {
        {"a duplicate ID far from the first", replaced("\"id\": 203", "\"id\": 7")},
        {"a duplicate ID in the next note", replaced("\"id\": 14", "\"id\": 7")},
        {"an unknown member in the last note", replaced("\"modified\"", "\"touched\"", true)},
        {"a note ID of 0", replaced("\"id\": 98", "\"id\": 0")},
        {"a category ID", replaced("\"id\": 98", "\"id\": \"0x80000001\"")},
        {"a trailing comma", replaced("}}]", "}},]")},
        {"a missing comma", replaced("}}, {\"id\": 77", "}} {\"id\": 77")},
        {"a byte-order mark after the '['", replaced("[{", "[\xEF\xBB\xBF{")},
        {"the array never closed", good.substr(0, good.rfind(']'))},
        {"cut inside the last note", good.substr(0, good.rfind("Sons"))},
        {"a bad view after the notes", replaced("\"title\": \"T\"", "\"title\": 5")},
        {"a selection naming no note, after the notes", replaced("{\"note\": 14, \"missing\": true}", "15")},
        {"a bad time in a middle note", replaced("\"2004-06-01 09:05\"", "\"2004-13-01\"")},
        {"pretty, notes last, a duplicate ID", pretty.substr(0, pretty.rfind("\"id\": 210")) + "\"id\": 203" +
                                                   pretty.substr(pretty.rfind("\"id\": 210") + 9)},
    };
    for (const Case& c : cases) {
        const std::string expected = SerialOutcome(c.text);
        ASSERT_EQ(expected.rfind("error", 0), 0u) << c.name << ": " << expected;
        for (const detail::ParallelLoad& parallel : kLoads) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(parallel.threads) + " threads, stretches of " +
                         std::to_string(parallel.stretchBytes));
            // Starts false, the opposite of the test above, so that only the load itself can
            // satisfy the check.
            bool readAgain = false;
            EXPECT_EQ(ParallelOutcome(c.text, parallel, readAgain), expected);
            EXPECT_TRUE(readAgain);
        }
    }
}

// A file large enough to be read on every processor there is loads as its text does, and a
// fault near its end is placed as a serial read places it.
TEST_F(ParallelLoadTest, ALargeFileLoadsAsItsTextDoes) {
    // Every note is longer than 300 bytes, so dividing by 300 yields enough notes to reach
    // kWorthFrom; the assertion below confirms it.
    std::string text = Description(static_cast<int>(detail::ParallelLoad::kWorthFrom / 300), {true, false, 3});
    ASSERT_GE(text.size(), detail::ParallelLoad::kWorthFrom);
    const std::string path = ::testing::TempDir() + "parallel_load_test.json";
    // The good text must come first, because the broken round edits the same string in place.
    for (bool broken : {false, true}) {
        if (broken) {
            // The last note gets a second "id" member in front of its own. The 6 characters
            // replaced are the name, colon and space, and they are put back at the end, so the
            // original number still follows.
            std::size_t at = text.rfind("\"id\": ");
            text.replace(at, 6, "\"id\": 7, \"id\": ");
        }
        {
            // The inner scope closes the stream, which flushes the file before it is loaded.
            // Opening it again in the second round truncates the earlier content.
            std::ofstream out(path, std::ios::binary);
            out << text;
        }
        const std::string expected = SerialOutcome(text);
        ResetCore();
        LoadedDescription loaded;
        DescriptionError error;
        bool ok = LoadDescriptionFile(path, loaded, &error);
        if (broken) {
            ASSERT_FALSE(ok);
            // substr(6) drops "error " from the serial outcome. The file load's error is the same
            // text with the path and a colon in front, so the reported position must agree as
            // well.
            EXPECT_EQ("error " + path + ":" + expected.substr(6), "error " + error.ToString());
            EXPECT_NE(error.message.find("duplicate member \"id\""), std::string::npos) << error.message;
            EXPECT_TRUE(LiveObjects().empty()) << AuditReport();
        } else {
            EXPECT_EQ(Outcome(ok, loaded, error), expected);
        }
    }
    std::remove(path.c_str());
}

}  // namespace
