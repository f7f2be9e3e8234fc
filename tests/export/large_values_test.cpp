// Values far longer than a cell used to hold: a 65,535-character item, a 100 KiB formula text,
// lists of every kind far past the text buffer, each reaching the page whole and escaped.
#include <cstdio>

#include "export/text_buffer.h"

#include "export_fixture.h"

using namespace exporttest;
using notescore::Value;

namespace {

class LargeValuesTest : public ExportTest {};

TEST_F(LargeValuesTest, LongValuesReachThePageWhole) {
    const std::string longItem = std::string(65534, 'a') + "&";
    std::string bigText(100 * 1024, 'b');
    bigText[50000] = '<';
    std::vector<uint8_t> bigResult = {0x00, 0x05};
    bigResult.insert(bigResult.end(), bigText.begin(), bigText.end());
    std::vector<std::string> entries;
    std::string joined;
    for (int i = 0; i < 5000; ++i) {
        char entry[8];
        std::snprintf(entry, sizeof(entry), "e%04d", i);
        entries.push_back(entry);
        joined += (i ? "," : "") + std::string(entry);
    }
    std::string escapedBig = bigText.substr(0, 50000) + "&lt;" + bigText.substr(50001);

    SetColumns({{"Long item", "Long", "", 0, {}, {}},
                {"Big formula text", "", "Big", 0, {}, {}},
                {"List item", "Entries", "", 0, {}, {}},
                {"List formula", "", "Entries", 0, {}, {}}});
    AddNote(0x10, {{"Long", Value::Text(longItem)}, {"Entries", Value::TextList(entries)}});
    ASSERT_TRUE(notescore::AddRawItem(db, 0x10, "Big", bigResult));
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.page, ExpectedPage({"Long item", "Big formula text", "List item", "List formula"},
                                         {{std::string(65534, 'a') + "&amp;", escapedBig, joined, joined}}));
    EXPECT_AUDIT_CLEAN();
}

std::string Joined(std::size_t count, const std::string& entry, const char* separator = ",") {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) joined += (i ? separator : "") + entry;
    return joined;
}

// Formula lists of every kind, many times the text buffer, reach the page whole: every entry,
// separator and range, escaped, across each point where the buffer goes to the page.
TEST_F(LargeValuesTest, LongListResultsReachThePageWhole) {
    TimeDate t = At("2004-06-01 13:45");
    const std::string time = "06/01/2004 13:45:00";
    const std::string timeRange = time + "-" + time;
    struct Case {
        const char* name;
        Value value;
        std::string cell;  // as the page holds it
    } cases[] = {
        {"text list", Value::TextList(std::vector<std::string>(8000, std::string(18, 'e') + "&")),
         Joined(8000, std::string(18, 'e') + "&amp;")},
        {"number list", Value::Numbers(std::vector<double>(65535, 123456.789)), Joined(65535, "123456.789")},
        {"number ranges", Value::Numbers({}, std::vector<std::pair<double, double>>(30000, {1.25, 2.5})),
         Joined(30000, "1.25-2.5")},
        {"numbers, then ranges",
         Value::Numbers(std::vector<double>(20000, 1.5), std::vector<std::pair<double, double>>(20000, {3, 4})),
         Joined(20000, "1.5") + "; " + Joined(20000, "3-4")},
        {"time list", Value::Times(std::vector<TimeDate>(8000, t)), Joined(8000, time)},
        {"time ranges only", Value::Times({}, std::vector<std::pair<TimeDate, TimeDate>>(5000, {t, t})),
         " ; " + Joined(5000, timeRange)},
        {"times, then ranges",
         Value::Times(std::vector<TimeDate>(3000, t), std::vector<std::pair<TimeDate, TimeDate>>(3000, {t, t})),
         Joined(3000, time) + " ; " + Joined(3000, timeRange)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartOver();
        ASSERT_GT(c.cell.size(), 2 * TEXT_BUFFER_CAPACITY);
        SetColumns({{"List", "", "Entries", 0, {}, {}}, {"After", "", "\"end\"", 0, {}, {}}});
        AddNote(0x10, {{"Entries", c.value}});
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.page == ExpectedPage({"List", "After"}, {{c.cell, "end"}}))
            << "page of " << outcome.page.size() << " bytes";
        EXPECT_AUDIT_CLEAN();
    }
}

// A text list whose join ends around the buffer's end: its final "," is dropped wherever the
// buffer went to the page, and nothing is cut or written twice.
TEST_F(LargeValuesTest, ATextListEndingAroundTheBuffersEnd) {
    for (std::size_t first = TEXT_BUFFER_CAPACITY - 5; first <= TEXT_BUFFER_CAPACITY - 1; ++first) {
        SCOPED_TRACE(first);
        StartOver();
        std::vector<std::string> entries = {std::string(first, 'a'), "b", "c"};
        SetColumns({{"List", "", "Entries", 0, {}, {}}});
        AddNote(0x10, {{"Entries", Value::TextList(entries)}});
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.page == ExpectedPage({"List"}, {{std::string(first, 'a') + ",b,c"}}));
        EXPECT_AUDIT_CLEAN();
    }
}

// An entry holding a NUL ends the cell's text there, as it always did; the entries after it
// are still read.
TEST_F(LargeValuesTest, ATextListEndsAtAnEntrysNul) {
    std::vector<std::string> entries(4000, std::string(30, 'e'));
    entries[3000] = std::string("ab\0cd", 5);
    SetColumns({{"List", "", "Entries", 0, {}, {}}, {"Short", "", "Short", 0, {}, {}}});
    AddNote(0x10,
            {{"Entries", Value::TextList(entries)}, {"Short", Value::TextList({"x", std::string("y\0z", 3), "w"})}});
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.page == ExpectedPage({"List", "Short"}, {{Joined(3000, std::string(30, 'e')) + ",ab", "x,y"}}));
    EXPECT_EQ(notescore::CallCount(ORDINAL_TextListEntry), 4003u);
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
