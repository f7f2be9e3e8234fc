// What a description can hold that loads and exports, but not as its writer meant: each
// description of the table gives exactly its warning lines, in column order.
#include "core_fixture.h"
#include "notescore/database.h"
#include "notescore/description.h"
#include "notescore/description_warnings.h"

using namespace notescore;

namespace {

using DescriptionWarningsTest = CoreTest;

// One note with the items Issued, Customer and Net; the columns come from the case.
std::string WithColumns(const std::string& columns, const std::string& notes = "") {
    return "{\"view\": {\"columns\": [\n" + columns + "\n]},\n \"notes\": [" +
           (notes.empty() ? "{\"id\": 4, \"items\": {\"Issued\": {\"time\": \"2004-06-01\"}, \"Customer\": \"Ada\", "
                            "\"Net\": 3}}"
                          : notes) +
           "]}";
}

// Format warnings are placed at the format's member name, and warnings about an unknown item at
// the value of "item" or "formula". For names inside a formula the message adds a second place,
// counted within the formula itself: in "x := Net; Nett * 2 ..." the name Nett starts at column
// 11. The later nett is the same name in another case and gives no second line, and x is skipped
// because the formula assigns it.
TEST_F(DescriptionWarningsTest, EachDescriptionGivesItsWarningLines) {
    const struct {
        const char* name;
        std::string text;
        // An empty list asserts silence, which matters as much as the wording: a correct
        // description must not be warned about. Within one column the lines follow the order of
        // the checks and not the text, so in the last case the format at 2:36 comes before the
        // item at 2:27.
        std::vector<std::string> lines;
    } cases[] = {
        {"a time format on an item column",
         WithColumns(R"({"title": "Issued", "item": "Issued", "timeFormat": {"date": "iso"}})"),
         {"2:39: warning: column 1 \"Issued\": \"timeFormat\" changes nothing in a column that shows its item "
          "\"Issued\" as the core converts it; to format the item, write \"formula\": \"Issued\" in place of "
          "\"item\": \"Issued\""}},
        {"a number format and fixed numbers on an item column, each named",
         WithColumns(R"({"title": "Net", "item": "Net", "numberFormat": [2, 1, 1, 0], "fixedNumbers": true})"),
         {"2:33: warning: column 1 \"Net\": \"numberFormat\" changes nothing in a column that shows its item \"Net\" "
          "as the core converts it; to format the item, write \"formula\": \"Net\" in place of \"item\": \"Net\"",
          "2:63: warning: column 1 \"Net\": \"fixedNumbers\" changes nothing in a column that shows its item \"Net\" "
          "as the core converts it; to format the item, write \"formula\": \"Net\" in place of \"item\": \"Net\""}},
        {"fixedNumbers false asks for nothing",
         WithColumns(R"({"title": "Net", "item": "Net", "fixedNumbers": false})"),
         {}},
        {"formats on a formula column, and on an item column with a formula for the documents without it",
         WithColumns(R"({"title": "Net", "formula": "Net", "numberFormat": {"digits": 2}},
{"title": "Issued", "item": "Issued", "formula": "@Today", "timeFormat": {"date": "iso"}})"),
         {}},
        {"an item column whose item no document holds, with a near name",
         WithColumns(R"({"title": "Customer", "item": "Custmer"})"),
         {"2:31: warning: column 1 \"Customer\": no document holds the item \"Custmer\", so every cell of the column "
          "is empty; did you mean Customer?"}},
        {"the same with a formula, and no name near it",
         WithColumns(R"({"title": "Region", "item": "Region", "formula": "\"none\""})"),
         {"2:29: warning: column 1 \"Region\": no document holds the item \"Region\", so every cell comes from the "
          "formula"}},
        {"a formula's names: items no document holds, not its variables, each once",
         WithColumns(
             R"j({"title": "Twice", "formula": "x := Net; Nett * 2 + x + nett + @If(@IsAvailable(Paid); 1; 0)"})j"),
         {"2:31: warning: column 1 \"Twice\": the formula names Nett (at its line 1, column 11), an item no document "
          "holds, so it reads as empty text (\"\") in every document; did you mean Net?",
          "2:31: warning: column 1 \"Twice\": the formula names Paid (at its line 1, column 50), an item no document "
          "holds, so it reads as empty text (\"\") in every document"}},
        {"names are found in any note, ignoring case",
         WithColumns(R"({"title": "Paid", "item": "PAID"}, {"title": "Net", "formula": "net * 2"})",
                     R"({"id": 4, "items": {"Net": 3}}, {"id": 8, "items": {"Paid": 1}})"),
         {}},
        {"without notes there is nothing to compare names with; a format is still said",
         "{\"view\": {\"columns\": [{\"title\": \"Net\", \"item\": \"Net\", \"numberFormat\": {\"digits\": 2}}]}}",
         {"1:55: warning: column 1 \"Net\": \"numberFormat\" changes nothing in a column that shows its item \"Net\" "
          "as the core converts it; to format the item, write \"formula\": \"Net\" in place of \"item\": \"Net\""}},
        {"amounts and dates written as JSON strings under a format, each with the mend",
         WithColumns(R"({"title": "Net", "formula": " net ", "numberFormat": {"digits": 2}},
{"title": "Issued", "formula": "Issued", "timeFormat": {"date": "iso"}},
{"title": "Twice", "formula": "Net * 2", "numberFormat": {"digits": 2}})",
                     R"({"id": 4, "items": {"Net": 3, "Issued": "2004-06-01"}}, {"id": 8, "items": {"Net": "12.50"}})"),
         {"2:38: warning: column 1 \"Net\": \"numberFormat\" applies to numbers, but 1 of 2 documents hold Net as "
          "text (document 0x8 holds \"12.50\"), which the column shows as it is; write amounts as JSON numbers, "
          "without quotes (12.5, not \"12.5\")",
          "3:42: warning: column 2 \"Issued\": \"timeFormat\" applies to times, but 1 of 2 documents hold Issued as "
          "text (document 0x4 holds \"2004-06-01\"), which the column shows as it is; write dates and times as "
          "{\"time\": \"2004-06-01 09:30\"}"}},
        {"a name held only by the last note is held, and near names come from every note",
         WithColumns(
             R"({"title": "A", "item": "Late"}, {"title": "B", "item": "Lateer"})",
             R"({"id": 4, "items": {"Net": 3}}, {"id": 8, "items": {"Net": 3}}, {"id": 12, "items": {"LATE": 1, "Later": 2}})"),
         {"2:56: warning: column 2 \"B\": no document holds the item \"Lateer\", so every cell of the column is empty; "
          "did you mean Later?"}},
        {"a long name is shown by its start and length, and gets no near name",
         WithColumns(R"({"title": "Long", "item": ")" + std::string(100, 'x') + R"("})",
                     R"({"id": 4, "items": {")" + std::string(99, 'x') + R"(": 1}})"),
         {"2:27: warning: column 1 \"Long\": no document holds the item \"" + std::string(80, 'x') +
          "... (100 characters)\", so every cell of the column is empty"}},
        {"one column, two mistakes, in the order of the checks",
         WithColumns(R"({"title": "When", "item": "Isued", "timeFormat": {"date": "iso"}})"),
         {"2:36: warning: column 1 \"When\": \"timeFormat\" changes nothing in a column that shows its item \"Isued\" "
          "as the core converts it; to format the item, write \"formula\": \"Isued\" in place of \"item\": \"Isued\"",
          "2:27: warning: column 1 \"When\": no document holds the item \"Isued\", so every cell of the column is "
          "empty; did you mean Issued?"}},
    };
    for (const auto& c : cases) {
        // The cases share one loop body, so the trace is what ties a failure to its row in the
        // table.
        SCOPED_TRACE(c.name);
        LoadedDescription loaded;
        DescriptionError error;
        // Warnings are only about descriptions that load. A case that fails to load ends the whole
        // test here, with the loader's error in the output, because there would be nothing to
        // compare.
        ASSERT_TRUE(LoadDescription(c.text, loaded, &error)) << error.ToString();
        std::vector<std::string> lines;
        for (const DescriptionWarning& warning : DescriptionWarnings(loaded)) {
            // With an empty file name the line begins directly at its line and column, which is
            // the form the table uses.
            lines.push_back(warning.ToString(""));
        }
        // This compares count, order and full wording at once. It does not stop the test on a
        // mismatch, so the description is still unloaded and the remaining cases still run.
        EXPECT_EQ(lines, c.lines);
        UnloadDescription(loaded);
    }
}

// The lines of each kind past the cap are counted in one line per kind, after the rest.
TEST_F(DescriptionWarningsTest, LinesOfEachKindAreCappedAndTheRestCounted) {
    std::string columns;
    for (int c = 0; c < 5; ++c) {
        // Each of the five columns makes two mistakes, a format on an item column and an item
        // (Gone0 to Gone4) that the default note lacks, so two kinds of warning reach five lines
        // each.
        columns += (c == 0 ? "" : ",\n") + std::string(R"({"title": "T", "item": "Gone)") + std::to_string(c) +
                   R"(", "numberFormat": {"digits": 2}})";
    }
    // The third kind comes from one column alone: three unknown names in a single formula, which
    // shows that the cap counts lines and not columns.
    columns += R"(, {"title": "F", "formula": "G1 + G2 + G3"})";
    LoadedDescription loaded;
    DescriptionError error;
    ASSERT_TRUE(LoadDescription(WithColumns(columns), loaded, &error)) << error.ToString();
    // The index is built once from the loaded database and handed to both calls below, so they
    // differ only in the cap.
    ItemNameIndex names(loaded.database);
    std::vector<std::string> lines;
    for (const DescriptionWarning& warning : DescriptionWarnings(loaded, names, 2)) {
        lines.push_back(warning.ToString("f.json"));
    }
    // Two lines for each of three kinds make 6, and one counting line for each kind makes 9. The
    // check must stop the test when it fails, since the indexing below and begin() + 6 rely on
    // that size.
    ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[1].find("no document holds the item \"Gone0\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[3].find("no document holds the item \"Gone1\""), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("the formula names G1"), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find("the formula names G2"), std::string::npos) << lines[5];
    // The counts are what the cap left out: 5 - 2 = 3 formats, 5 - 2 = 3 items and 3 - 2 = 1 name.
    // These lines cover several columns, so they carry the file name but no line and column.
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 6, lines.end()),
        (std::vector<std::string>{
            "f.json: warning: 3 more formats on columns that show their item (the first 2 are said above)",
            "f.json: warning: 3 more columns whose item no document holds (the first 2 are said above)",
            "f.json: warning: 1 more names in formulas of items no document holds (the first 2 are said above)"}));
    // A cap of 0 means no cap: all 5 + 5 + 3 = 13 warnings come back, with no counting lines.
    EXPECT_EQ(DescriptionWarnings(loaded, names, 0).size(), 13u);
    UnloadDescription(loaded);
}

// The index counts each name once whatever its case, the documents that hold it, and those
// that hold it as text; notes made at run time have names of their own, not shared.
TEST_F(DescriptionWarningsTest, TheIndexCountsTheDocumentsOfEachName) {
    uint32_t db = CreateDatabase("index");
    for (NoteId id : {4u, 8u, 12u}) {
        ASSERT_TRUE(AddNote(db, id));
    }
    // One name in three spellings, as text in documents 4 and 12 and as a number in 8, lets the
    // total and the text count differ.
    ASSERT_TRUE(AddItem(db, 4, "Amount", Value::Text("12")));
    ASSERT_TRUE(AddItem(db, 8, "AMOUNT", Value::Number(3)));
    ASSERT_TRUE(AddItem(db, 12, "amount", Value::Text("4")));
    ASSERT_TRUE(AddItem(db, 12, "Customer", Value::Text("Ada")));
    ItemNameIndex names(db);
    // Four items make two names, since the three spellings of Amount fall together.
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.Documents(), 3u);
    const ItemNameIndex::Name* amount = names.Find("aMoUnT");
    // The fields are read through this pointer next, so a missing name has to end the test here.
    ASSERT_NE(amount, nullptr);
    // The spelling reported is the one document 4 holds, neither the later ones nor the one asked
    // for.
    EXPECT_EQ(amount->spelling, "Amount");
    EXPECT_EQ(amount->documents, 3u);
    EXPECT_EQ(amount->textDocuments, 2u);
    EXPECT_EQ(amount->firstText, 4u);
    // Find wants the whole name, ignoring case only; a name one letter off is left to NearName.
    EXPECT_EQ(names.Find("Amounts"), nullptr);
    EXPECT_EQ(names.Find(""), nullptr);
    // One missing letter is near enough, and the answer is the spelling held in the notes, ready
    // to be shown in a "did you mean".
    EXPECT_EQ(names.NearName("Custmer"), "Customer");
    EXPECT_EQ(names.NearName("Cstmr"), "");  // three edits
    EXPECT_EQ(names.NearName("Amoun"), "Amount");
    // An index over handle 0 is simply empty.
    EXPECT_EQ(ItemNameIndex(0).size(), 0u);
    DeleteDatabase(db);
}

}  // namespace
