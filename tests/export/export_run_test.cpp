// Whole exports against emulated databases, compared with the expected page: both scopes,
// collection reads in several parts, categories and duplicates, file names, and every
// failure of the run with its message, status, file and audit.
#include <cstring>

#include "export/column_table.h"
#include "export_fixture.h"
#include "misbehaving_core.h"
#include "notescore/status.h"

using namespace exporttest;
using notescore::ColumnDef;
using notescore::Value;

namespace {

constexpr NoteId kCategory = 0x80000004u;
constexpr NoteId kTotal = 0x80000010u;

class ExportRunTest : public ExportTest {
protected:
    // Three documents, one column of an item and one of a formula.
    void ThreeDocuments() {
        SetColumns({{"Customer", "Customer", "", 0, {}, {}}, {"Shout", "", "@UpperCase(Customer)", 0, {}, {}}});
        AddNote(0x30, {{"Customer", Value::Text("Cyan")}});
        AddNote(0x10, {{"Customer", Value::Text("Amber")}});
        AddNote(0x20, {{"Customer", Value::Text("Beige")}});
    }

    std::string PageStart() const { return kPageHead + TitleRow({"Customer", "Shout"}); }

    // The run left no file of its own name.
    void ExpectNoFile(const Outcome& outcome) { EXPECT_FALSE(outcome.fileExists); }
};

// Rows follow the scan of the run's ID table (ascending IDs), not the view's order; a
// document listed twice gets one row; entries with bit 31 set get none.
TEST_F(ExportRunTest, AllDocumentsAcrossSeveralCappedReads) {
    ThreeDocuments();
    SetView({kCategory, 0x30, 0x20, kTotal, 0x30, 0x10, kCategory, 0x20});
    notescore::SetCollectionReadCap(3);
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(outcome.page,
              ExpectedPage({"Customer", "Shout"}, {{"Amber", "AMBER"}, {"Beige", "BEIGE"}, {"Cyan", "CYAN"}}));
    EXPECT_EQ(notescore::CallCount(ORDINAL_CollectionReadEntries), 3u);
    EXPECT_EQ(notescore::CallCount(ORDINAL_IdTableDestroy), 1u);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ExportRunTest, SelectedDocumentsOnly) {
    ThreeDocuments();
    SetSelection({0x30, kCategory, 0x10});
    ExportScope = EXPORT_SCOPE_SELECTED;
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.page, ExpectedPage({"Customer", "Shout"}, {{"Amber", "AMBER"}, {"Cyan", "CYAN"}}));
    EXPECT_EQ(notescore::CallCount(ORDINAL_CollectionReadEntries), 0u);
    EXPECT_EQ(notescore::CallCount(ORDINAL_IdTableDestroy), 0u);
    EXPECT_TRUE(notescore::IdTableExists(selection));  // the host's table is left alone
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ExportRunTest, NoDocumentsGiveAPageWithoutRows) {
    struct Case {
        const char* name;
        uint16_t scope;
        std::vector<NoteId> view;
    } cases[] = {
        {"empty view", EXPORT_SCOPE_ALL, {}},
        {"view of categories only", EXPORT_SCOPE_ALL, {kCategory, kTotal}},
        {"empty selection", EXPORT_SCOPE_SELECTED, {0x10, 0x20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartOver();
        ThreeDocuments();
        SetView(c.view);
        ExportScope = c.scope;
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.page, ExpectedPage({"Customer", "Shout"}, {}));
        EXPECT_AUDIT_CLEAN();
    }
}

TEST_F(ExportRunTest, NoColumnsGiveEmptyRows) {
    SetColumns({});
    AddNote(0x10);
    AddNote(0x20);
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.page, ExpectedPage({}, {{}, {}}));
    EXPECT_NE(outcome.page.find("<tr></tr></thead><tr></tr><tr></tr></table>"), std::string::npos);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ExportRunTest, TheFileNameGetsHtmlAppendedInTheCallersBuffer) {
    for (const char* name : {"report", "report.html"}) {
        SCOPED_TRACE(name);
        StartOver();
        SetColumns({});
        baseName = name;
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.fileName, (dir / (std::string(name) + ".html")).string());
        EXPECT_EQ(outcome.page, ExpectedPage({}, {}));
    }
}

// A bad view record is refused before the file is touched: a page of that name from before
// stays as it was, and no empty page is left.
TEST_F(ExportRunTest, ABadViewRecordTouchesNoFile) {
    ThreeDocuments();
    struct Case {
        const char* name;
        bool zeroSelection, zeroDatabase;
        uint16_t columnCount;
        Status status;
    } cases[] = {
        {"no selection table", true, false, 2, MSG_NO_SELECTION_LIST},
        {"no database", false, true, 2, MSG_NULL_DATABASE},
        {"no selection table and no database", true, true, 2, MSG_NO_SELECTION_LIST},
        {"one column more than the table holds", false, false, COLUMN_TABLE_SLOTS + 1, MSG_TOO_MANY_COLUMNS},
        {"the largest column count", false, false, 0xFFFF, MSG_TOO_MANY_COLUMNS},
    };
    for (bool pageExists : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pageExists ? ", page exists" : ""));
            std::filesystem::remove(PagePath());
            if (pageExists) {
                std::ofstream(PagePath()) << "earlier page";
            }
            host::ViewRecordFields fields = Fields();
            if (c.zeroSelection) fields.selection = 0;
            if (c.zeroDatabase) fields.database = 0;
            fields.columnCount = c.columnCount;
            unsigned locks = notescore::CallCount(ORDINAL_OSLockHandle);
            Outcome outcome = Run(fields);
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(c.status)});
            EXPECT_EQ(outcome.fileExists, pageExists);
            EXPECT_EQ(outcome.page, pageExists ? "earlier page" : "");
            EXPECT_EQ(notescore::CallCount(ORDINAL_OSLockHandle), locks);
            EXPECT_AUDIT_CLEAN();
        }
    }
}

TEST_F(ExportRunTest, APageThatCannotBeOpened) {
    ThreeDocuments();
    baseName = "missing-folder/page";
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, MSG_OPEN_OUTPUT_FILE);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(MSG_OPEN_OUTPUT_FILE)});
    EXPECT_EQ(notescore::CallCount(ORDINAL_OSLockHandle), 0u);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ExportRunTest, AllTwoHundredEightyNineColumnsExport) {
    std::vector<ColumnDef> wanted(COLUMN_TABLE_SLOTS, ColumnDef{"T", "Customer", "", 0, {}, {}});
    SetColumns(wanted);
    AddNote(0x10, {{"Customer", Value::Text("x")}});
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.page, ExpectedPage(std::vector<std::string>(COLUMN_TABLE_SLOTS, "T"),
                                         {std::vector<std::string>(COLUMN_TABLE_SLOTS, "x")}));
    EXPECT_AUDIT_CLEAN();
}

// Failures of the run's own Notes calls: the status comes back without a message, the page
// keeps what was written, and nothing the run obtained is left behind.
TEST_F(ExportRunTest, FailuresWhileGatheringTheNotes) {
    ThreeDocuments();
    struct Case {
        const char* name;
        uint16_t ordinal;
        unsigned nth;
        Status injected;
        Status status;
        bool lockMessage;
    } cases[] = {
        {"ID table cannot be created", ORDINAL_IdTableCreate, 1, notescore::ERR_NO_MEMORY, notescore::ERR_NO_MEMORY,
         false},
        {"first collection read fails", ORDINAL_CollectionReadEntries, 1, notescore::ERR_COLLECTION_INVALID,
         notescore::ERR_COLLECTION_INVALID, false},
        {"second collection read fails", ORDINAL_CollectionReadEntries, 2, notescore::ERR_NO_MEMORY,
         notescore::ERR_NO_MEMORY, false},
        {"an insert fails", ORDINAL_IdTableInsert, 2, notescore::ERR_NO_MEMORY, notescore::ERR_NO_MEMORY, false},
        // Locks: descriptor array, 2 titles, 1 item name, 1 formula, 1 decompiled text, then the buffer.
        {"collection buffer cannot be locked", ORDINAL_OSLockHandle, 7, 0, MSG_LOCK_FAILED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notescore::ClearFaults();
        notescore::SetCollectionReadCap(2);
        notescore::FailCall(c.ordinal, c.nth, c.injected);
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.messages,
                  c.lockMessage ? std::vector<std::string>{Message(MSG_LOCK_FAILED)} : std::vector<std::string>{});
        EXPECT_EQ(outcome.page, PageStart());
        EXPECT_EQ(notescore::CallCount(ORDINAL_NoteOpen), 0u);
        EXPECT_AUDIT_CLEAN();
    }
}

TEST_F(ExportRunTest, AColumnTableThatCannotBeLoadedStopsBeforeThePage) {
    ThreeDocuments();
    notescore::FailCall(ORDINAL_OSLockHandle, 2, 0);  // the first title
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, MSG_LOCK_FAILED);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(MSG_LOCK_FAILED)});
    EXPECT_TRUE(outcome.fileExists);
    EXPECT_EQ(outcome.page, "");
    EXPECT_AUDIT_CLEAN();
}

// The descriptor array cannot be locked: the diagnostic comes before the page as a caller
// may expect, then the run stops there with the lock's message; nothing else is written.
TEST_F(ExportRunTest, AnArrayThatCannotBeLockedStopsAfterTheDiagnostic) {
    ThreeDocuments();
    notescore::NullLock(columns.ArrayHandle());
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, MSG_LOCK_FAILED);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(MSG_LOCK_FAILED)});
    EXPECT_EQ(outcome.page, "pColDesc este NULL");
    EXPECT_EQ(notescore::CallCount(ORDINAL_IdTableCreate), 0u);
    EXPECT_EQ(notescore::CallCount(ORDINAL_NoteOpen), 0u);
    EXPECT_AUDIT_CLEAN();
}

// A view without columns needs nothing of the array: one that cannot be locked (a host may
// hand over no array at all then) gives the diagnostic, then the page of empty rows as ever.
TEST_F(ExportRunTest, AViewWithoutColumnsNeedsNoArray) {
    SetColumns({});
    AddNote(0x10, {});
    AddNote(0x20, {});
    notescore::NullLock(columns.ArrayHandle());
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(outcome.page, ExpectedPage({}, {{}, {}}, "pColDesc este NULL"));
    EXPECT_AUDIT_CLEAN();
}

// A collection read that fails yet hands over a buffer: the run frees the buffer (it was
// never locked) and returns the read's status.
TEST_F(ExportRunTest, AFailedReadThatHandsOverABufferFreesIt) {
    misbehave::Reset();
    ThreeDocuments();
    notescore::SetCollectionReadCap(2);
    for (unsigned nth : {1u, 2u}) {
        SCOPED_TRACE(nth);
        misbehave::FailReadKeepingBuffer(nth, notescore::ERR_COLLECTION_INVALID);
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, notescore::ERR_COLLECTION_INVALID);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_EQ(outcome.page, PageStart());
        EXPECT_EQ(notescore::CallCount(ORDINAL_NoteOpen), 0u);
        EXPECT_AUDIT_CLEAN();
    }
    misbehave::Reset();
}

// A read that returns exactly the 65,535 entries asked for is taken whole: a view of that
// many entries in one read, and of one more, read in two. Only a count above it is refused.
TEST_F(ExportRunTest, AReadOfExactlyTheEntriesAskedForIsAccepted) {
    ThreeDocuments();
    notescore::SetCollectionReadCap(65535);
    for (uint32_t entries : {65535u, 65536u}) {
        SCOPED_TRACE(entries);
        std::vector<NoteId> view = {0x10, 0x20, 0x30};
        for (uint32_t i = 0; view.size() < entries; ++i) {
            view.push_back(0x80000000u | (4 * i));  // category entries: no rows
        }
        SetView(view);
        unsigned reads = notescore::CallCount(ORDINAL_CollectionReadEntries);
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_EQ(outcome.page,
                  ExpectedPage({"Customer", "Shout"}, {{"Amber", "AMBER"}, {"Beige", "BEIGE"}, {"Cyan", "CYAN"}}));
        EXPECT_EQ(notescore::CallCount(ORDINAL_CollectionReadEntries) - reads, entries == 65535u ? 1u : 2u);
        EXPECT_AUDIT_CLEAN();
    }
}

// A read that claims more entries than the 65,535 asked for (its buffer holds two, right
// before a page that cannot be read): the run frees the buffer unread, and unlocked, destroys
// its ID table and stops with 13193 and its message; the page holds the head and title row
// only.
TEST_F(ExportRunTest, AReadClaimingMoreEntriesThanAskedForIsRefused) {
    misbehave::Reset();
    ThreeDocuments();
    notescore::SetCollectionReadCap(2);
    for (unsigned nth : {1u, 2u}) {
        for (uint32_t count : {65536u, 65538u, 0xFFFFFFFFu}) {
            SCOPED_TRACE("read " + std::to_string(nth) + ", count " + std::to_string(count));
            misbehave::OverstateReadCount(nth, count);
            unsigned destroyed = notescore::CallCount(ORDINAL_IdTableDestroy);
            unsigned opened = notescore::CallCount(ORDINAL_NoteOpen);
            Outcome outcome = Run();
            EXPECT_EQ(outcome.status, MSG_MALFORMED_RESULT);
            EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(MSG_MALFORMED_RESULT)});
            EXPECT_EQ(outcome.page, PageStart());
            EXPECT_EQ(notescore::CallCount(ORDINAL_IdTableDestroy), destroyed + 1);
            EXPECT_EQ(notescore::CallCount(ORDINAL_NoteOpen), opened);
            EXPECT_EQ(misbehave::LocksOfOverstatedBuffer(), 0u);
            EXPECT_AUDIT_CLEAN();
            misbehave::Reset();
        }
    }
}

}  // namespace
