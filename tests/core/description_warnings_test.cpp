// What a description can hold that loads and exports, but not as its writer meant: each
// description of the table gives exactly its warning lines, in column order.
#include "core_fixture.h"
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

// Two kinds of mistake are covered: a format on an item column that has no formula, and an item
// name that no note holds. The silent cases mark the limits: false for fixedNumbers, a format
// beside a formula, and a name that differs only in case or is found in just one of the notes.
TEST_F(DescriptionWarningsTest, EachDescriptionGivesItsWarningLines) {
    const struct {
        const char* name;
        // The complete JSON handed to the loader. Changing a space or a title here moves the
        // columns that the expected lines quote.
        std::string text;
        // The position points at the key for a format that changes nothing, but at the value for
        // an unknown name: with the title "Customer", the value "Custmer" starts at column 31. A
        // place inside a formula is counted separately, from the formula's own first character, so
        // Nett in "x := Net; Nett" is at column 11. An empty list demands that no warning is
        // given.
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
         WithColumns(R"({"title": "Net", "item": "Net", "fixedNumbers": false})"), {}},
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
         WithColumns(R"j({"title": "Twice", "formula": "x := Net; Nett * 2 + x + nett + @If(@IsAvailable(Paid); 1; 0)"})j"),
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
        {"one column, two mistakes, in the order of the checks",
         WithColumns(R"({"title": "When", "item": "Isued", "timeFormat": {"date": "iso"}})"),
         {"2:36: warning: column 1 \"When\": \"timeFormat\" changes nothing in a column that shows its item \"Isued\" "
          "as the core converts it; to format the item, write \"formula\": \"Isued\" in place of \"item\": \"Isued\"",
          "2:27: warning: column 1 \"When\": no document holds the item \"Isued\", so every cell of the column is "
          "empty; did you mean Issued?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedDescription loaded;
        DescriptionError error;
        // Each description must load without error, since warnings are about text that the loader
        // accepts. A failure here ends the whole test, so later cases don't run.
        ASSERT_TRUE(LoadDescription(c.text, loaded, &error)) << error.ToString();
        std::vector<std::string> lines;
        for (const DescriptionWarning& warning : DescriptionWarnings(loaded)) {
            // With an empty argument the line begins directly with its position, as the expected
            // lines do.
            lines.push_back(warning.ToString(""));
        }
        // The comparison includes order: in the last case 2:36 comes before 2:27, because the
        // format check reports ahead of the name check. A mismatch doesn't stop the loop, so the
        // description is still unloaded.
        EXPECT_EQ(lines, c.lines);
        UnloadDescription(loaded);
    }
}

}  // namespace
