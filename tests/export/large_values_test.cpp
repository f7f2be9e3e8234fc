// Values far longer than a cell used to hold: a 65,535-character item, a 100 KiB formula text,
// a 5,000-entry list, each reaching the page whole and escaped.
#include <cstdio>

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

}  // namespace
