// Numbered messages: the string table's texts, the load-failure text, one message's text
// never showing another's, and no routine bound.
#include "export_fixture.h"

using namespace exporttest;

namespace {

// Checks how a message number becomes shown text: each test passes a module and a number to
// ReportMessage, then reads the recorded texts back from ShownMessages. That record is shared and
// grows with every report, so the tests clear it before a report they judge alone. The comparison
// with real texts is built only when EXPORT_TESTS_HAVE_RESOURCES is defined; the failure tests are
// built either way.
class ReportMessageTest : public ExportTest {};

#ifdef EXPORT_TESTS_HAVE_RESOURCES
TEST_F(ReportMessageTest, ShowsTheStringTablesText) {
    struct Case {
        uint16_t number;
        const char* text;
    } cases[] = {
        {MSG_OPEN_OUTPUT_FILE, "Unable to open ASCII output file."},
        {MSG_NO_SELECTION_LIST, "Unable to access list of selected notes."},
        {MSG_NULL_DATABASE, "NULL database handle in View Data structure."},
        {MSG_OPEN_NOTE, "Unable to open note."},
        {MSG_CLOSE_NOTE, "Unable to close note."},
        {MSG_WRITE_OUTPUT_FILE, "Unable to write to ASCII output file."},
    };
    // Stops here on a zero module, which would give the load-failure text for every case.
    ASSERT_NE(module, 0u);
    for (const auto& c : cases) {
        ShownMessages().clear();
        ReportMessage(module, c.number);
        // Comparing with a one-element list also proves that the number was reported exactly once.
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{c.text});
    }
    // Each report shows its own text only, after a longer one too.
    ShownMessages().clear();
    ReportMessage(module, MSG_TOO_MANY_COLUMNS);
    ReportMessage(module, MSG_OPEN_NOTE);
    ASSERT_EQ(ShownMessages().size(), 2u);
    // The first text must be the longer one, or leftovers of it could not show behind the second.
    EXPECT_GT(ShownMessages()[0].size(), ShownMessages()[1].size());
    EXPECT_EQ(ShownMessages()[1], "Unable to open note.");
    EXPECT_AUDIT_CLEAN();
}
#endif

TEST_F(ReportMessageTest, AStringThatCannotBeLoadedShowsTheLoadFailureText) {
    struct Case {
        const char* name;
        uint32_t module;
        uint16_t number;
    } cases[] = {
        {"number not in the table", module, 13199},
        {"unknown module", 0x7FFF0000u, MSG_OPEN_NOTE},
        {"no module", 0, MSG_OPEN_NOTE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownMessages().clear();
        ReportMessage(c.module, MSG_TOO_MANY_COLUMNS);  // a longer text first
        ShownMessages().clear();
        ReportMessage(c.module, c.number);
        EXPECT_EQ(ShownMessages(), std::vector<std::string>{"OSLoadString() ERROR\n"});
    }
    ShownMessages().clear();
    // A load that returns 0 must give the same text as a bad module or number.
    notescore::FailCall(ORDINAL_OSLoadString, 1, 0);
    ReportMessage(module, MSG_OPEN_NOTE);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"OSLoadString() ERROR\n"});
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ReportMessageTest, NothingIsShownWithoutARoutine) {
    MessageRoutine = nullptr;
    ReportMessage(module, MSG_OPEN_NOTE);
    EXPECT_TRUE(ShownMessages().empty());
    // The text is still loaded once with no routine bound; only the showing is skipped.
    EXPECT_EQ(notescore::CallCount(ORDINAL_OSLoadString), 1u);
}

}  // namespace
