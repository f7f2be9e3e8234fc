// Numbered messages: the string table's texts, the load-failure text, one message's text
// never showing another's nor passing its buffer, and no routine bound.
#include "export/export_fixture.h"
#include "misbehaving_core.h"

using namespace exporttest;

namespace {

class ReportMessageTest : public ExportTest {};

#ifdef EXPORT_TESTS_HAVE_RESOURCES
// The text ends where the load says, never past the 255 characters asked for: also against a
// core that writes no NUL after it or another byte, or says its text is longer than the room.
TEST_F(ReportMessageTest, ShowsTheStringTablesText) {
    const std::string fullRoom = "Unable to open note." + std::string(235, '#');
    struct Case {
        uint16_t number;
        std::string text;
        uint16_t reported = 0;  // nonzero: the load fills the 255 characters and says it wrote this many
    } cases[] = {
        {MSG_OPEN_OUTPUT_FILE, "Unable to open ASCII output file."},
        {MSG_NO_SELECTION_LIST, "Unable to access list of selected notes."},
        {MSG_NULL_DATABASE, "NULL database handle in View Data structure."},
        {MSG_OPEN_NOTE, "Unable to open note."},
        {MSG_CLOSE_NOTE, "Unable to close note."},
        {MSG_WRITE_OUTPUT_FILE, "Unable to write to ASCII output file."},
        {MSG_OPEN_NOTE, fullRoom, 256},
    };
    ASSERT_NE(module, 0u);
    for (const auto& end : misbehave::kTextEnds) {
        SCOPED_TRACE(end.name);
        misbehave::Reset();
        misbehave::EndTextsWith(end.end);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.number);
            if (c.reported != 0) {
                misbehave::PadText(ORDINAL_OSLoadString, 1, 255, c.reported);
            }
            ShownMessages().clear();
            ReportMessage(module, c.number);
            EXPECT_EQ(ShownMessages(), std::vector<std::string>{c.text});
        }
        // Each report shows its own text only, after a longer one too.
        ShownMessages().clear();
        ReportMessage(module, MSG_TOO_MANY_COLUMNS);
        ReportMessage(module, MSG_OPEN_NOTE);
        ASSERT_EQ(ShownMessages().size(), 2u);
        EXPECT_GT(ShownMessages()[0].size(), ShownMessages()[1].size());
        EXPECT_EQ(ShownMessages()[1], "Unable to open note.");
    }
    misbehave::Reset();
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
    notescore::FailCall(ORDINAL_OSLoadString, 1, 0);
    ReportMessage(module, MSG_OPEN_NOTE);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"OSLoadString() ERROR\n"});
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ReportMessageTest, NothingIsShownWithoutARoutine) {
    MessageRoutine = nullptr;
    ReportMessage(module, MSG_OPEN_NOTE);
    EXPECT_TRUE(ShownMessages().empty());
    EXPECT_EQ(notescore::CallCount(ORDINAL_OSLoadString), 1u);
}

}  // namespace
