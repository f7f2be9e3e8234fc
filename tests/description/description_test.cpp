// Database description files: a good file loads whole; every malformed file is refused
// with its line and column, and leaves nothing behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core_fixture.h"
#include "db_state.h"
#include "description_stream.h"
#include "every_kind_description.h"
#include "note_model.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/description.h"
#include "notescore/timedate.h"

using namespace notescore;

namespace {

using DescriptionTest = CoreTest;

// The shared description of every kind of value, with a bit-31 ID of the file's own and a
// missing note among its entries.
const std::string kGood = support::EveryKindAndAMissingNote();

// Turns a time literal into a TimeDate. A literal that does not parse fails the test but doesn't
// stop it, because a function with a return value can't use gtest's ASSERT macros.
TimeDate At(const char* iso) {
    TimeDate t{};
    EXPECT_TRUE(ParseIsoTime(iso, t)) << iso;
    return t;
}

// Goes through everything a load hands back: titles, notes with each kind of value, columns, the
// entries in the view, the selection, and who owns it all. The expected values mirror the shared
// description, so a change there has to be followed here.
TEST_F(DescriptionTest, GoodFileLoadsEverything) {
    LoadedDescription loaded;
    DescriptionError error;
    ASSERT_TRUE(LoadDescription(kGood, loaded, &error)) << error.ToString();
    EXPECT_EQ(loaded.databaseTitle, "Orders");
    EXPECT_EQ(DatabaseTitle(loaded.database), "Orders");
    EXPECT_EQ(loaded.viewTitle, "By customer");
    // The notes come in the order of the list, and 0x20FA is 8442. The file can write an ID as a
    // number or as a hex text; both lead to the same ID.
    EXPECT_EQ(NoteIds(loaded.database), (std::vector<NoteId>{0x20FA, 8444, 8446}));

    Value v;
    // Asks for the name in small letters on purpose, as item names ignore case. The value is long
    // so that it can't be kept inside its item.
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "customer", v));
    EXPECT_EQ(v.texts, std::vector<std::string>{"Acme & Sons, a customer whose name is longer than an inline value"});
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "Tags", v));
    EXPECT_EQ(v.type, TYPE_TEXT_LIST);
    EXPECT_EQ(v.texts,
              (std::vector<std::string>{"red", "blue", "a tag long enough to need room of its own in the arena"}));
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "Amount", v));
    EXPECT_EQ(v.type, TYPE_NUMBER);
    EXPECT_EQ(v.numbers, std::vector<double>{12.5});
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "Qty", v));
    EXPECT_EQ(v.type, TYPE_NUMBER_RANGE);
    EXPECT_EQ(v.numbers, (std::vector<double>{1, 2}));
    EXPECT_EQ(v.numberRanges, (std::vector<std::pair<double, double>>{{3, 4}}));
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "Due", v));
    EXPECT_EQ(v.type, TYPE_TIME);
    EXPECT_EQ(v.times.at(0).innards[1], At("2004-06-01").innards[1]);
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "Window", v));
    EXPECT_EQ(v.type, TYPE_TIME_RANGE);
    ASSERT_EQ(v.times.size(), 1u);
    ASSERT_EQ(v.timeRanges.size(), 1u);
    EXPECT_EQ(v.timeRanges[0].second.innards[0], At("2004-06-03 17:00").innards[0]);
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "Blob", v));
    // 4660 is 0x1234, the type of the raw value. Only the bytes after the type word are in v.raw.
    EXPECT_EQ(v.type, 4660);
    EXPECT_EQ(v.raw, (std::vector<uint8_t>{1, 2}));
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "Empty", v));
    // An empty list gives no hint of what it would hold, and is loaded as a text list without
    // entries.
    EXPECT_EQ(v.type, TYPE_TEXT_LIST);
    EXPECT_TRUE(v.texts.empty());
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "Counts", v));
    EXPECT_EQ(v.type, TYPE_NUMBER_RANGE);
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "OnlyRanges", v));
    // Giving ranges alone is enough to make this a number range value; it need not have single
    // numbers.
    EXPECT_EQ(v.type, TYPE_NUMBER_RANGE);
    EXPECT_EQ(v.numberRanges.size(), 1u);
    ASSERT_TRUE(GetItem(loaded.database, 0x20FA, "anitemnamelongerthanastringkeepsinside", v));
    EXPECT_EQ(v.texts, std::vector<std::string>{"its name is copied to a block of its own"});
    ASSERT_TRUE(GetItem(loaded.database, 8446, "Tags", v));
    EXPECT_EQ(v.type, TYPE_TEXT_LIST);
    EXPECT_TRUE(v.texts.empty());

    // An ASSERT, because the indexes up to 7 below would otherwise read past the end of the
    // vector.
    ASSERT_EQ(loaded.columns.size(), 8u);
    EXPECT_EQ(loaded.columns[0].itemName, "Customer");
    EXPECT_EQ(loaded.columns[0].flags, 0u);
    const ColumnDef& total = loaded.columns[2];
    EXPECT_EQ(total.formula, "Amount * 2");
    EXPECT_EQ(total.flags, kColumnFlagFixedNumbers);
    // The format is compared byte by byte: 2 digits, the fixed style, the two flags combined in
    // one byte, and a last byte that stays 0.
    EXPECT_EQ(std::vector<uint8_t>(total.numberFormat.bytes, total.numberFormat.bytes + 4),
              (std::vector<uint8_t>{2, NUMBER_FIXED, NUMBER_PUNCTUATED | NUMBER_PARENS, 0}));
    const ColumnDef& due = loaded.columns[3];
    EXPECT_EQ(std::vector<uint8_t>(due.timeFormat.bytes, due.timeFormat.bytes + 4),
              (std::vector<uint8_t>{TIME_DATE_ISO, TIME_CLOCK_HM, TIME_ZONE_UTC, TIME_SHOW_DATE}));
    const ColumnDef& raw = loaded.columns[7];
    EXPECT_EQ(raw.flags, 1u);
    EXPECT_EQ(raw.numberFormat.bytes[0], 3);
    EXPECT_EQ(raw.timeFormat.bytes[1], 2);

    // Categories get bit-31 IDs of their own, apart from the one the file writes (after them).
    std::vector<NoteId> entries = CollectionEntries(loaded.collection);
    ASSERT_EQ(entries.size(), 8u);
    // The file itself uses 0x80000001, so the two generated category IDs start at 0x80000002 and
    // skip it, even though its entry comes later in the list. Note 8442 appears twice, once
    // written as 0x20FA here, and 4096 is the entry whose note doesn't exist: it is kept, but
    // NoteIds above does not list it.
    EXPECT_EQ(entries, (std::vector<NoteId>{0x80000002u, 0x20FA, 8444, 8446, 0x80000003u, 8442, 0x80000001u, 4096}));
    // The selection may hold a category ID too. 0x80000009 is not among the entries and is still
    // kept as the file has it.
    EXPECT_EQ(IdTableContents(loaded.selection), (std::vector<NoteId>{8444, 0x80000009u}));

    // Everything the load made belongs to the host; unloading drops it.
    EXPECT_AUDIT_CLEAN();
    // The two objects are the database and the selection table. The collection is not counted
    // among them, so it gets a check of its own after unloading.
    EXPECT_EQ(LiveObjects().size(), 2u);
    UnloadDescription(loaded);
    EXPECT_TRUE(LiveObjects().empty());
    EXPECT_EQ(CollectionEntries(entries.empty() ? 0 : 1).size(), 0u);
}

// A note that leaves out its times gets the time of loading as created, and its created
// time as modified, so columns showing them never meet an invalid time.
TEST_F(DescriptionTest, NoteTimesLeftOutAreTheLoadingTime) {
    TimeDate now{};
    ASSERT_TRUE(ParseIsoTime("2026-12-22 08:15", now));
    // The clock is fixed before the load and released right after it. That is enough, since the
    // times are stored with the notes and the checks below only read them.
    SetClock(now);
    LoadedDescription loaded;
    // Covers both steps of the rule: note 1 has neither time and takes both from the clock, while
    // note 2 has a created time, which its modified time then follows. The error argument is left
    // out, which a caller is free to do.
    ASSERT_TRUE(LoadDescription(R"({"notes": [{"id": 1}, {"id": 2, "created": "2004-06-01 09:00"}]})", loaded));
    UseSystemClock();
    // One expected time for each note is enough, because created and modified must be equal in
    // both cases.
    struct Case {
        NoteId id;
        const char* created;
    } cases[] = {{1, "2026-12-22 08:15"}, {2, "2004-06-01 09:00"}};
    for (const Case& c : cases) {
        TimeDate expected{};
        ASSERT_TRUE(ParseIsoTime(c.created, expected));
        uint32_t note = 0;
        ASSERT_EQ(NoteOpen(loaded.database, c.id, 0, &note), 0);
        const detail::StoredNote* stored = detail::OpenNoteByHandle(note);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(CompareTimeDate(stored->created, expected), 0) << c.id;
        EXPECT_EQ(CompareTimeDate(stored->modified, expected), 0) << c.id;
        ASSERT_EQ(NoteClose(note), 0);
    }
    UnloadDescription(loaded);
}

TEST_F(DescriptionTest, DefaultsAndNullSelection) {
    LoadedDescription loaded;
    ASSERT_TRUE(LoadDescription(R"({"notes": [{"id": 3}, {"id": 1}], "selection": null})", loaded));
    // Without a view the notes themselves become the entries. 3 stays before 1, which shows that
    // nothing sorts them by ID.
    EXPECT_EQ(CollectionEntries(loaded.collection), (std::vector<NoteId>{3, 1}));  // file order
    // A selection written as null gives handle 0, meaning there is no table at all. Leaving the
    // member out, as the next load does, gives a real table with nothing in it. Code using the
    // result has to tell the two apart.
    EXPECT_EQ(loaded.selection, 0u);
    EXPECT_TRUE(loaded.columns.empty());
    UnloadDescription(loaded);

    // The smallest valid description. Even without any notes the load makes a database, a
    // collection and a selection table, so callers get usable handles for all three.
    ASSERT_TRUE(LoadDescription("{}", loaded));
    EXPECT_NE(loaded.database, 0u);
    EXPECT_NE(loaded.collection, 0);
    EXPECT_NE(loaded.selection, 0u);  // an empty selection table
    EXPECT_TRUE(IdTableContents(loaded.selection).empty());
    ASSERT_TRUE(LoadDescription(R"({"view": {"columns": [{"item": "A"}]}})", loaded));
    const ColumnDef& c = loaded.columns.at(0);
    // A column that names no formats gets the general number style and the default time format,
    // and not four zero bytes taken as they are.
    EXPECT_EQ(c.numberFormat.bytes[1], NUMBER_GENERAL);
    TimeFormat def = DefaultTimeFormat();
    EXPECT_EQ(std::vector<uint8_t>(c.timeFormat.bytes, c.timeFormat.bytes + 4),
              std::vector<uint8_t>(def.bytes, def.bytes + 4));
}

// One malformed description and the place where its error must be reported. Line and column both
// count from 1, so the first character of the text is at 1, 1.
struct BadCase {
    const char* name;
    const char* text;
    int line;
    int column;
    const char* message;  // part of the message
};

// Positions point at the thing that is at fault, not at where reading stopped. An unclosed string
// is placed at its opening quote: in {"title": "abc that is column 11. A bad escape is placed at
// its backslash, column 13 in the case below. For duplicates it is the second use that is named,
// and for a list of mixed kinds the first element that doesn't fit. A change to any text here
// moves its expected column.
const BadCase kBadCases[] = {
    {"empty text", "", 1, 1, "expected an object"},
    {"not an object", "[1]", 1, 1, "expected an object"},
    {"missing comma", "{\"title\": \"x\"\n \"notes\": []}", 2, 2, "expected ',' or '}'"},
    {"trailing comma in array", "{\"notes\": [{\"id\": 1},\n ]}", 2, 2, "expected a value after ','"},
    {"unclosed string", "{\"title\": \"abc", 1, 11, "string is not closed"},
    {"bad escape", "{\"title\": \"a\\qb\"}", 1, 13, "unknown escape \\q"},
    {"control character", "{\"title\": \"a\tb\"}", 1, 13, "control character"},
    {"bare hex number", "{\"notes\": [{\"id\": 0x10}]}", 1, 19, "hexadecimal is written as a string"},
    {"trailing text", "{}\n\n  x", 3, 3, "after the end of the description"},
    {"unexpected end", "{\"notes\": [", 1, 12, "expected a value"},
    {"duplicate member", "{\"title\": \"a\",\n \"title\": \"b\"}", 2, 2, "duplicate member \"title\""},
    {"unknown top member", "{\"notez\": []}", 1, 2, "unknown member \"notez\""},
    {"note without id", "{\"notes\": [\n  {\"items\": {}}]}", 2, 3, "needs an \"id\""},
    {"duplicate note id", "{\"notes\": [{\"id\": 16},\n {\"id\": \"0x10\"}]}", 2, 9,
     "duplicate note id 0x10 (first used by the note at line 1, column 12)"},
    {"bit 31 note id", "{\"notes\": [{\"id\": \"0x80000001\"}]}", 1, 19, "has bit 31 set"},
    {"zero note id", "{\"notes\": [{\"id\": 0}]}", 1, 19, "must not be 0"},
    {"fractional id", "{\"notes\": [{\"id\": 1.5}]}", 1, 19, "whole number"},
    {"id out of range", "{\"notes\": [{\"id\": 4294967296}]}", 1, 19, "out of range"},
    {"bad time text", "{\"notes\": [{\"id\": 1,\n  \"created\": \"2004-13-01\"}]}", 2, 14, "bad time \"2004-13-01\""},
    {"bad time in a list", "{\"notes\": [{\"id\": 1, \"items\": {\"W\": {\"times\": [\"2004-06-01\", \"noon\"]}}}]}", 1,
     62, "bad time \"noon\""},
    {"unknown item kind", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": {\"money\": 5}}}]}", 1, 38,
     "unknown member \"money\" in an item value"},
    {"item value true", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": true}}]}", 1, 37, "an item value is a text"},
    {"mixed list", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": [\"x\", 2]}}]}", 1, 43, "this list holds texts"},
    {"duplicate item ignoring case", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": 1,\n \"a\": 2}}]}", 2, 2,
     "duplicate item \"a\""},
    {"duplicate item ignoring case beyond ASCII",
     "{\"notes\": [{\"id\": 1, \"items\": {\"Größe\": 1,\n \"GRÖßE\": 2}}]}", 2, 2, "duplicate item \"GRÖßE\""},
    {"text saved as Latin-1",
     "{\"title\": \"Gr\xF6\xDF"
     "e\"}",
     1, 14, "not valid UTF-8 (a file saved as Latin-1"},
    {"lone surrogate escape", "{\"title\": \"a\\uD800\"}", 1, 13, "save the description as UTF-8"},
    {"duplicate item", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": 1,\n \"A\": 2}}]}", 2, 2, "duplicate member \"A\""},
    {"duplicate among many items",
     "{\"notes\": [{\"id\": 1, \"items\": {\"I0\": 0, \"I1\": 1, \"I2\": 2, \"I3\": 3, \"I4\": 4, \"I5\": 5, \"I6\": "
     "6, \"I7\": 7, \"I8\": 8, \"I9\": 9, \"I10\": 10, \"I11\": 11, \"I12\": 12, \"I13\": 13, \"I14\": 14, \"I15\": "
     "15, \"I16\": 16, \"I17\": 17, \"I18\": 18, \"I19\": 19, \"i7\": 0}}]}",
     1, 232, "duplicate item \"i7\" (item names ignore case)"},
    {"empty item name", "{\"notes\": [{\"id\": 1, \"items\": {\"\": 1}}]}", 1, 32, "must not be empty"},
    {"two kinds", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": {\"text\": \"x\", \"number\": 1}}}]}", 1, 51,
     "cannot be combined"},
    {"ranges with text", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": {\"text\": \"x\", \"ranges\": []}}}]}", 1, 37,
     "\"ranges\" go with \"numbers\" or \"times\""},
    {"range not a pair", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": {\"numbers\": [], \"ranges\": [[1]]}}}]}", 1, 64,
     "a range is a pair"},
    {"time range with numbers", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": {\"times\": [], \"ranges\": [[1, 2]]}}}]}",
     1, 63, "hold time texts"},
    {"odd hex", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": {\"type\": 7, \"hex\": \"123\"}}}]}", 1, 56,
     "odd number of digits"},
    {"hex without type", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": {\"hex\": \"12\"}}}]}", 1, 37,
     "needs a \"type\""},
    {"type out of range", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": {\"type\": 70000}}}]}", 1, 46, "out of range"},
    {"entry names a missing note", "{\"notes\": [{\"id\": 1}],\n \"view\": {\"entries\": [1,\n   2]}}", 3, 4,
     "names note 0x2, which the file does not define"},
    {"entry object with both", "{\"view\": {\"entries\": [{\"note\": 1, \"category\": \"x\"}]}}", 1, 23,
     "either \"note\" or \"category\""},
    {"selection names a missing note", "{\"selection\": [\"0x99\"]}", 1, 16, "names note 0x99"},
    {"category in selection", "{\"selection\": [{\"category\": \"x\"}]}", 1, 17, "unknown member \"category\""},
    {"column not an object", "{\"view\": {\"columns\": [\"Customer\"]}}", 1, 23, "a column must be an object"},
    {"unknown column member", "{\"view\": {\"columns\": [{\"titel\": \"x\"}]}}", 1, 24, "unknown member \"titel\""},
    {"unknown number style", "{\"view\": {\"columns\": [{\"numberFormat\": {\"style\": \"roman\"}}]}}", 1, 50,
     "unknown number style \"roman\""},
    {"digits out of range", "{\"view\": {\"columns\": [{\"numberFormat\": {\"digits\": 16}}]}}", 1, 51, "out of range"},
    {"unknown date part", "{\"view\": {\"columns\": [{\"timeFormat\": {\"date\": \"long\"}}]}}", 1, 47,
     "unknown date part \"long\""},
    {"format of three bytes", "{\"view\": {\"columns\": [{\"timeFormat\": [1, 2, 3]}]}}", 1, 38, "exactly four bytes"},
    {"formula that does not compile", "{\"view\": {\"columns\": [\n  {\"formula\": \"Amount +\"}]}}", 2, 15,
     "the formula does not compile: "},
    {"flag not a boolean", "{\"view\": {\"columns\": [{\"fixedNumbers\": 1}]}}", 1, 40, "must be a boolean"},
    {"nested list", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": [[\"x\"]]}}]}", 1, 38,
     "a list holds texts or numbers, not an array"},
    {"number too large", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": 1e999}}]}", 1, 37, "number out of range"},
    {"NUL in an item name", "{\"notes\": [{\"id\": 1, \"items\": {\"A\\u0000B\": 1}}]}", 1, 34,
     "an item name must not hold a NUL"},
    {"NUL in a column title", "{\"view\": {\"columns\": [\n  {\"title\": \"Total\\u0000\", \"item\": \"A\"}]}}", 2, 19,
     "a column title must not hold a NUL"},
    {"NUL in a column's item", "{\"view\": {\"columns\": [{\"item\": \"A\\u0000B\"}]}}", 1, 34,
     "a column's item name must not hold a NUL"},
    {"NUL in a formula", "{\"view\": {\"columns\": [{\"formula\": \"\\\"a\\u0000b\\\" + \\u0000\"}]}}", 1, 39,
     "a column formula must not hold a NUL"},
    {"number too large in a list", "{\"notes\": [{\"id\": 1, \"items\": {\"A\": [1, -2E400]}}]}", 1, 41,
     "number out of range"},
};

TEST_F(DescriptionTest, MalformedFilesReportLineColumnAndLeaveNothing) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.name);
        // Starts every case from an empty core, so that nothing left by one case can be blamed on
        // the next and the checks for leftovers speak of this load alone.
        ResetCore();
        std::string text = c.text;
        LoadedDescription loaded;
        // A made-up handle, there to be found again: a failed load must not write to the caller's
        // result, not even partly.
        loaded.database = 12345;  // untouched on failure
        DescriptionError error;
        EXPECT_FALSE(LoadDescription(text, loaded, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
        // Looks for a part of the message only, so its wording around that part may change without
        // touching the table.
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        EXPECT_EQ(loaded.database, 12345u);
        EXPECT_TRUE(LiveObjects().empty()) << AuditReport();
        // Collections are not among the live objects, so they need this separate look.
        EXPECT_EQ(CollectionEntries(1).size(), 0u);
        // Without a file name the error reads line, column and message, such as "1:11: " and then
        // the text.
        EXPECT_EQ(error.ToString(), std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + error.message);
    }
}

// Every cut of a good file short of its end is refused, placed within the text, and leaves
// nothing behind.
TEST_F(DescriptionTest, EveryTruncationFailsCleanly) {
    const std::string good = kGood;
    // Runs up to size() - 2, so the text lacking only its very last byte is not among the cuts.
    // Each round cuts the original anew.
    for (std::size_t cut = 0; cut + 1 < good.size(); ++cut) {
        std::string text = good.substr(0, cut);
        // Skips cuts that hold nothing but spaces and line breaks, the cut of length 0 among them.
        // The empty text has its own case in the table above.
        if (text.find_last_not_of(" \n") == std::string::npos) {
            continue;
        }
        LoadedDescription loaded;
        DescriptionError error;
        // An ASSERT, so the first cut that loads ends the test. Going on would repeat much the
        // same failure for cut after cut, and leave a loaded database behind for the next check.
        ASSERT_FALSE(LoadDescription(text, loaded, &error)) << "cut at " << cut;
        EXPECT_GE(error.line, 1);
        EXPECT_GE(error.column, 1);
        ASSERT_TRUE(LiveObjects().empty()) << "cut at " << cut << ": " << AuditReport();
    }
}

// What a load gave: its error, or the notes with every item's bytes, the entries and the
// columns.
std::string LoadOutcome(bool loaded, const LoadedDescription& out, const DescriptionError& error) {
    // After a failed load only the error is meaningful, and out is not read. After a good one the
    // database is looked up, so this has to be called before ResetCore or unloading takes it away.
    if (!loaded) {
        return "error " + error.ToString();
    }
    std::string outcome = "loaded " + out.databaseTitle + "|" + out.viewTitle;
    for (const detail::StoredNote& note : detail::FindDatabase(out.database)->notes) {
        outcome += " note " + std::to_string(note.id);
        for (const detail::StoredItem& item : note.items) {
            // The bytes go in whole, type word and any NULs included, by a range and not as a C
            // string. Two loads that differ in a single byte therefore give different outcomes.
            outcome += " " + item.name.str() + "=" + std::string(item.bytes.begin(), item.bytes.end());
        }
    }
    for (NoteId id : CollectionEntries(out.collection)) {
        outcome += " entry " + std::to_string(id);
    }
    for (const ColumnDef& column : out.columns) {
        outcome += " column " + column.title + "|" + column.itemName + "|" + column.formula;
    }
    return outcome;
}

// A file is read in pieces: it loads as its text does, or fails with the same error at the
// same place, wherever a piece ends (inside a string, an escape, a number, a word or the
// byte-order mark).
TEST_F(DescriptionTest, FilesReadInPiecesLoadAsTheirTextDoes) {
    // Beside the good file: a byte-order mark before a title with an escape, a mark cut off after
    // two of its three bytes, a surrogate pair that needs both of its escapes, and a number with
    // sign, fraction and exponent followed by a word in a list. Each is something a piece can end
    // inside.
    std::vector<std::string> texts = {kGood, "\xEF\xBB\xBF{\"title\": \"T\\u00e9\"}\n", "\xEF\xBB",
                                      "{\"title\": \"\\ud83d\\ude00\"}",
                                      "{\"notes\": [{\"id\": 1, \"items\": {\"A\": -12.5e-3, \"B\": [true]}}]}"};
    for (const BadCase& c : kBadCases) {
        texts.push_back(c.text);
    }
    const std::string good = kGood;
    // Steps of 37 take a sample of the cuts; trying each of them with every piece size would
    // repeat the work of the truncation test six times over.
    for (std::size_t cut = 1; cut < good.size(); cut += 37) {
        texts.push_back(good.substr(0, cut));
    }
    for (const std::string& text : texts) {
        ResetCore();
        LoadedDescription fromText;
        DescriptionError textError;
        // Loading from text sets the standard. The test needs no expected values of its own:
        // whatever this gives, result or error, the reads in pieces have to give as well.
        bool loaded = LoadDescription(text, fromText, &textError);
        const std::string expected = LoadOutcome(loaded, fromText, textError);
        // With pieces of 1 there is a border after each byte, and the larger sizes put borders at
        // other places with several bytes between them.
        for (std::size_t chunk : {1, 2, 3, 5, 8, 13}) {
            SCOPED_TRACE(text.substr(0, 40) + "... in pieces of " + std::to_string(chunk));
            // The outcome includes generated IDs, so each load has to start from the same empty
            // state as the one it is compared with. The expected outcome is already a string by
            // now and survives the reset.
            ResetCore();
            // Serves the text as a file from memory. The const_cast is needed for the signature
            // only, as mode "rb" never writes, and the size passed leaves out the string's
            // terminating NUL.
            std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
            ASSERT_NE(file, nullptr);
            LoadedDescription fromFile;
            DescriptionError fileError;
            bool fileLoaded = detail::LoadDescriptionStream(file, chunk, fromFile, &fileError);
            // The stream stays with the caller: LoadDescriptionStream reads from it, and closing
            // it is done here.
            std::fclose(file);
            EXPECT_EQ(LoadOutcome(fileLoaded, fromFile, fileError), expected);
        }
    }
}

TEST_F(DescriptionTest, FailedLoadKeepsEarlierDatabases) {
    LoadedDescription good;
    ASSERT_TRUE(LoadDescription(R"({"notes": [{"id": 1}]})", good));
    LoadedDescription bad;
    // Fails on the second note, when the first has already been read. Only what this load made may
    // be dropped; the database loaded before has to stay with its note.
    EXPECT_FALSE(LoadDescription(R"({"notes": [{"id": 1}, {"id": 1}]})", bad));
    EXPECT_EQ(LiveObjects().size(), 2u);  // the first load's database and selection
    EXPECT_TRUE(HasNote(good.database, 1));
}

TEST_F(DescriptionTest, FilesCarryTheirNameInErrors) {
    DescriptionError error;
    LoadedDescription loaded;
    EXPECT_FALSE(LoadDescriptionFile("/nonexistent/orders.json", loaded, &error));
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.ToString(), "/nonexistent/orders.json: cannot read the file");
    EXPECT_FALSE(LoadDescriptionFile(::testing::TempDir(), loaded, &error));
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.message, "cannot read the file: it is a folder");

    std::string path = ::testing::TempDir() + "description_test.json";
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // loader opens it.
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF{\"notes\": [\n  {\"id\": true}]}";
    }
    EXPECT_FALSE(LoadDescriptionFile(path, loaded, &error));
    // With a path, the error reads path, line, column and message. The word true stands at column
    // 10 of the second line: two spaces, the brace at 3, "id" with its quotes at 4 to 7, the colon
    // and a space.
    EXPECT_EQ(error.ToString(), path + ":2:10: a note id must be a number or a \"0x...\" string, not a boolean");
    {
        std::ofstream out(path, std::ios::binary);
        out << kGood;
    }
    EXPECT_TRUE(LoadDescriptionFile(path, loaded, &error)) << error.ToString();
    std::remove(path.c_str());
}

// A raw value is stored as written, known type word or not, so a file can hand the filter
// a malformed value; a text value keeps its NULs (the filter cuts text at the first).
TEST_F(DescriptionTest, RawAndTextValuesKeepTheirBytes) {
    LoadedDescription loaded;
    DescriptionError error;
    // The types are given both as numbers and as hex text, and the hex bytes may have spaces
    // between them. None of these values is checked against what its type would need, and the load
    // still succeeds.
    ASSERT_TRUE(LoadDescription(R"({"notes": [{"id": 1, "items": {
        "ShortTime": {"type": 1024, "hex": "01"},
        "ListPastTheEnd": {"type": "0x0301", "hex": "05 00 03 00 00"},
        "NoValue": {"type": 768},
        "Nul": "a\u0000b"}}]})",
                                loaded, &error))
        << error.ToString();
    // Bytes as they lie in the store: the type word first, low byte before high. Type 1024 is
    // 0x0400 and gives 0x00, 0x04; 768 is 0x0300 and gives 0x00, 0x03 with nothing after it. The
    // text keeps all three of its characters, the NUL in the middle included.
    struct Stored {
        const char* item;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"ShortTime", {0x00, 0x04, 0x01}},
        {"ListPastTheEnd", {0x01, 0x03, 0x05, 0x00, 0x03, 0x00, 0x00}},
        {"NoValue", {0x00, 0x03}},
        {"Nul", {0x00, 0x05, 'a', 0x00, 'b'}},
    };
    uint32_t note = 0;
    ASSERT_EQ(NoteOpen(loaded.database, 1, 0, &note), 0);
    // Goes to the stored item and not through GetItem, because the point is the raw bytes, also
    // for values that don't fit their type.
    const detail::StoredNote* stored = detail::OpenNoteByHandle(note);
    ASSERT_NE(stored, nullptr);
    for (const Stored& c : cases) {
        const detail::StoredItem* item = stored->FindItem(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->bytes, c.bytes) << c.item;
    }
    ASSERT_EQ(NoteClose(note), 0);
    UnloadDescription(loaded);
}

TEST_F(DescriptionTest, StringsDecodeEscapesToUtf8) {
    LoadedDescription loaded;
    DescriptionError error;
    ASSERT_TRUE(LoadDescription(R"({"title": "a\"b\\c\/d\n\u00e9\ud83d\ude00"})", loaded, &error)) << error.ToString();
    EXPECT_EQ(loaded.databaseTitle, "a\"b\\c/d\n\xC3\xA9\xF0\x9F\x98\x80");
    // The first half of a surrogate pair alone stands for no character, so the text is refused and
    // not stored as bytes that are not valid UTF-8.
    EXPECT_FALSE(LoadDescription(R"({"title": "\ud83d"})", loaded, &error));
    EXPECT_NE(error.message.find("surrogate"), std::string::npos);
}

// The minimal example of docs/description-format.md loads as the document says.
TEST_F(DescriptionTest, DocumentedExampleLoads) {
    // Adjacent string literals are joined, so the macro has to expand to a quoted path of the
    // source tree. The test reads the document from there, not from the build folder.
    const std::string path = TABULOR_SOURCE_DIR "/docs/description-format.md";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = doc.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    // 8 is the length of the opening fence with its line break: three backticks, "json" and the
    // newline. The example then runs up to the next three backticks, so only the first json block
    // of the document is tested.
    start += 8;
    std::string example = doc.substr(start, doc.find("```", start) - start);
    LoadedDescription loaded;
    DescriptionError error;
    ASSERT_TRUE(LoadDescription(example, loaded, &error)) << error.ToString();
    // These numbers describe the example in the document. Whoever edits that example has to bring
    // them along.
    EXPECT_EQ(NoteCount(loaded.database), 2u);
    EXPECT_EQ(loaded.columns.size(), 3u);
    EXPECT_EQ(CollectionEntries(loaded.collection).size(), 4u);
    EXPECT_EQ(IdTableContents(loaded.selection), std::vector<NoteId>{0x20FE});
}

// The sample databases shipped in examples/ load.
TEST_F(DescriptionTest, ShippedExamplesLoad) {
    // Counts the files tried, because a loop over a folder without any .json file would otherwise
    // pass without testing anything.
    int loadedFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TABULOR_SOURCE_DIR "/examples")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        LoadedDescription loaded;
        DescriptionError error;
        // An EXPECT, so one bad example doesn't keep the others from being tried; the trace above
        // names the file.
        EXPECT_TRUE(LoadDescriptionFile(entry.path().string(), loaded, &error)) << error.ToString();
        EXPECT_GT(NoteCount(loaded.database), 0u);
        // Each example is unloaded before the next, so the check after the loop covers what any of
        // them might have left behind.
        UnloadDescription(loaded);
        ++loadedFiles;
    }
    EXPECT_GT(loadedFiles, 0);
    EXPECT_TRUE(LiveObjects().empty()) << AuditReport();
}

}  // namespace
