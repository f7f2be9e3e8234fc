// Exports onto a full disk or past a file-size limit: the run reports the failed write with
// 13190 unless a Notes failure came first, and the file keeps what reached it.
#include <cstring>
#include <set>

#include "export/output_stream.h"
#include "export/text_buffer.h"
#include "export_fixture.h"
#include "notescore/status.h"

using namespace exporttest;
using notescore::ColumnDef;
using notescore::Value;

namespace {

class WriteFailureTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        ThreeNotes();
    }

    void ThreeNotes() {
        SetColumns({{"Customer", "Customer", "", 0, {}, {}}, {"Double", "", "Amount * 2", 0, {}, {}}});
        AddNote(0x10, {{"Customer", Value::Text("Amber")}, {"Amount", Value::Number(1)}});
        AddNote(0x20, {{"Customer", Value::Text(std::string(65000, 'x'))}, {"Amount", Value::Number(2)}});
        AddNote(0x30, {{"Customer", Value::Text("Cyan")}, {"Amount", Value::Number(3)}});
    }

    void OntoAFullDisk() { std::filesystem::create_symlink("/dev/full", PagePath()); }
};

TEST_F(WriteFailureTest, AFullDiskIsReportedAndTheRunStops) {
    // 120 titles of 127 "&": escaped, they fill the page's buffer before the title row ends.
    const std::vector<ColumnDef> wideTitles(120, {std::string(127, '&'), "Customer", "", 0, {}, {}});
    const std::vector<ColumnDef> longList = {{"Many", "", "Many", 0, {}, {}}};
    const Value many = Value::Numbers(std::vector<double>(65535, 123456.789));
    const unsigned entry = static_cast<unsigned>(std::strlen("123456.789,"));
    struct Case {
        const char* name;
        std::vector<NoteId> view;
        std::vector<ColumnDef> columns;  // none: the three notes' own
        bool viewRead;                   // the ID table was made and the view read
        unsigned notesOpened;
        unsigned conversionsAtMost;
    } cases[] = {
        // The page fits the page buffer, so only the close finds the disk full.
        {"failing at the close", {0x10, 0x30}, {}, true, 2, 2},
        // The long value reaches the disk in the second row; the third is never written.
        {"failing in a row", {0x10, 0x20, 0x30}, {}, true, 2, 1},
        // No Notes work follows a title row that failed.
        {"failing in the title row", {0x10, 0x20, 0x30}, wideTitles, false, 0, 0},
        // The page's buffer, holding the page's start, is full once the text buffer went to it:
        // the write fails there and no number after that is converted.
        {"failing inside a list of 65,535 numbers", {0x10}, longList, true, 1, TEXT_BUFFER_CAPACITY / entry + 1},
    };
    OntoAFullDisk();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartOver();
        ThreeNotes();
        ASSERT_TRUE(notescore::AddItem(db, 0x10, "Many", many));  // read only by the long list's column
        if (!c.columns.empty()) {
            SetColumns(c.columns);
        }
        SetView(c.view);
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, MSG_WRITE_OUTPUT_FILE);
        EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(MSG_WRITE_OUTPUT_FILE)});
        EXPECT_EQ(notescore::CallCount(ORDINAL_IdTableCreate), c.viewRead ? 1u : 0u);
        EXPECT_EQ(notescore::CallCount(ORDINAL_CollectionReadEntries), c.viewRead ? 1u : 0u);
        EXPECT_EQ(notescore::CallCount(ORDINAL_NoteOpen), c.notesOpened);
        EXPECT_LE(notescore::CallCount(ORDINAL_NumberToText), c.conversionsAtMost);
        EXPECT_AUDIT_CLEAN();
    }
}

// The earliest failure wins: a Notes failure before any write failed keeps its status and
// shows no message, even though the close then fails too; a Notes failure after a write
// failed reports the write.
TEST_F(WriteFailureTest, TheEarliestFailureWins) {
    OntoAFullDisk();
    notescore::FailCall(ORDINAL_ComputeEvaluate, 1, notescore::ERR_FORMULA_TYPE);
    Outcome first = Run();
    EXPECT_EQ(first.status, notescore::ERR_FORMULA_TYPE);
    EXPECT_TRUE(first.messages.empty());
    EXPECT_AUDIT_CLEAN();

    notescore::ClearFaults();
    SetView({0x20});
    notescore::FailCall(ORDINAL_ComputeEvaluate, 1, notescore::ERR_FORMULA_TYPE);
    Outcome second = Run();
    EXPECT_EQ(second.status, MSG_WRITE_OUTPUT_FILE);
    EXPECT_EQ(second.messages, std::vector<std::string>{Message(MSG_WRITE_OUTPUT_FILE)});
    EXPECT_AUDIT_CLEAN();

    // A failure that would show a message of its own after the write failed (the row's
    // formula cannot be locked, the note cannot be closed) shows only the write's message:
    // the row stops at the failed write, so the lock is never tried and the close's own
    // result is not reported.
    notescore::ClearFaults();
    notescore::StartTrace();
    Run();
    notescore::StopTrace();
    unsigned locksBeforeRow = 0;
    for (const auto& event : notescore::Trace()) {
        if (event.ordinal == ORDINAL_NoteOpen) break;
        if (event.ordinal == ORDINAL_OSLockHandle) ++locksBeforeRow;
    }
    struct Later {
        const char* name;
        uint16_t ordinal;
        unsigned nth;
    } later[] = {{"formula lock", ORDINAL_OSLockHandle, locksBeforeRow + 1}, {"note close", ORDINAL_NoteClose, 1}};
    for (const Later& l : later) {
        SCOPED_TRACE(l.name);
        notescore::ClearFaults();
        notescore::FailCall(l.ordinal, l.nth, notescore::ERR_INVALID_HANDLE);
        Outcome third = Run();
        EXPECT_EQ(third.status, MSG_WRITE_OUTPUT_FILE);
        EXPECT_EQ(third.messages, std::vector<std::string>{Message(MSG_WRITE_OUTPUT_FILE)});
        notescore::ClearFaults();
        for (const auto& object : notescore::LiveObjects()) {
            if (object.owner == notescore::Owner::Library && object.kind == notescore::ObjectKind::Note) {
                EXPECT_EQ(NoteClose(object.handle), 0);  // the failed close left it with the core
            }
        }
        EXPECT_AUDIT_CLEAN();
    }
}

// A write that fails in a cell's opening pieces stops the row there: that cell's lookup,
// compile and evaluate are never made, so only the write's message is shown. An item cell of
// each length around the point where the page's buffer first reaches the full disk, then a
// formula cell whose formula cannot be locked: whichever failure comes first is the one
// shown, alone.
TEST_F(WriteFailureTest, ARowStopsAtAWriteThatFailsInACellsOpeningPieces) {
    const std::string cellStart = "<td align='center'><font color='#4169E1'>";
    const std::string before = kPageHead + TitleRow({"Customer", "Double"}) + "<tr>" + cellStart;
    const std::string between = "</font></td>" + cellStart;
    const std::size_t buffer = PAGE_BUFFER_SIZE;
    ASSERT_GT(buffer, before.size() + between.size() + 40);
    OntoAFullDisk();
    std::set<Status> seen;
    for (std::size_t length = buffer - before.size() - between.size() - 40; length <= buffer - before.size() + 2;
         ++length) {
        SCOPED_TRACE(length);
        StartOver();
        SetColumns({{"Customer", "Customer", "", 0, {}, {}}, {"Double", "", "Amount * 2", 0, {}, {}}});
        AddNote(0x10, {{"Customer", Value::Text(std::string(length, 'x'))}, {"Amount", Value::Number(1)}});
        unsigned locksBeforeRow = 6;  // the array, 2 titles, 1 item name, 1 formula, 1 decompiled text
        notescore::FailCall(ORDINAL_OSLockHandle, locksBeforeRow + 2, 0);  // +1: the collection buffer
        Outcome outcome = Run();
        ASSERT_TRUE(outcome.status == MSG_WRITE_OUTPUT_FILE || outcome.status == MSG_LOCK_FAILED) << outcome.status;
        EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(outcome.status)});
        if (outcome.status == MSG_WRITE_OUTPUT_FILE) {
            EXPECT_EQ(notescore::CallCount(ORDINAL_FormulaCompile), 0u);
        }
        seen.insert(outcome.status);
        EXPECT_AUDIT_CLEAN();
    }
    EXPECT_EQ(seen.size(), 2u);  // the lengths cover both orders
}

// Past a file-size limit the page keeps exactly what reached the file before the limit.
TEST_F(WriteFailureTest, AFileSizeLimitKeepsThePageUpToTheLimit) {
    const std::string full =
        ExpectedPage({"Customer", "Double"}, {{"Amber", "2"}, {std::string(65000, 'x'), "4"}, {"Cyan", "6"}});
    Outcome outcome;
    WithFileSizeLimit(32 * 1024, [&] { outcome = Run(); });
    EXPECT_EQ(outcome.status, MSG_WRITE_OUTPUT_FILE);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(MSG_WRITE_OUTPUT_FILE)});
    EXPECT_EQ(outcome.page, full.substr(0, 32 * 1024));
    EXPECT_AUDIT_CLEAN();

    Outcome unlimited = Run();
    EXPECT_EQ(unlimited.status, 0);
    EXPECT_EQ(unlimited.page, full);
}

}  // namespace
