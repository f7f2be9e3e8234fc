// The activity record: which note was asked for, the item name or formula text asked of it
// last, whatever the order of the calls, and the progress calls after every N notes opened.
#include <string>
#include <vector>

#include "core_fixture.h"
#include "notes_api.h"
#include "notescore/activity.h"
#include "notescore/database.h"
#include "notescore/faults.h"
#include "notescore/status.h"

using namespace notescore;

namespace {

class ActivityTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        db = CreateDatabase("orders");
        for (NoteId id : {4u, 8u, 12u}) {
            ASSERT_TRUE(AddNote(db, id));
        }
    }

    // A presence lookup: all four outputs null.
    void StartCell(uint32_t note, const char* item) {
        ItemLookup(note, item, static_cast<uint16_t>(std::string(item).size()), nullptr, nullptr, nullptr, nullptr);
    }

    void Compile(const std::string& text) {
        uint32_t formula = 0;
        uint16_t length = 0;
        if (FormulaCompile(nullptr, 0, text.c_str(), static_cast<uint16_t>(text.size()), &formula, &length, nullptr,
                           nullptr, nullptr, nullptr, nullptr) == 0) {
            OSFreeHandle(formula);
        }
    }

    uint32_t db = 0;
};

TEST_F(ActivityTest, NamesTheNoteAndWhatWasAskedOfItLast) {
    using Asked = ExportActivity::Asked;
    const ExportActivity& a = LastActivity();
    EXPECT_FALSE(a.noteAsked);
    EXPECT_EQ(a.notesOpened, 0u);

    // Whatever a lookup asks of the item, and in whatever order the calls come, the record
    // holds the last item name or formula text asked for.
    uint32_t note = 0;
    ASSERT_EQ(NoteOpen(db, 4, 0, &note), 0);
    EXPECT_EQ(a.lastAsked, Asked::Nothing);
    Compile("@UpperCase(Customer)");  // a formula with no lookup before it
    EXPECT_EQ(a.lastAsked, Asked::FormulaCompiled);
    EXPECT_EQ(a.formulaText, "@UpperCase(Customer)");
    uint16_t type = 0;
    ItemLookup(note, "Amount", 6, nullptr, &type, nullptr, nullptr);  // a value lookup alone
    EXPECT_EQ(a.lastAsked, Asked::Item);
    EXPECT_EQ(a.itemName(), "Amount");
    StartCell(note, "");
    EXPECT_EQ(a.itemName(), "");
    Compile("Amount / 0");
    EXPECT_EQ(a.noteId, 4u);
    EXPECT_TRUE(a.noteOpened);
    EXPECT_EQ(a.lastAsked, Asked::FormulaCompiled);
    EXPECT_EQ(a.formulaText, "Amount / 0");
    ASSERT_EQ(NoteClose(note), 0);

    // The next note starts with nothing asked; a call that fails by injection is still
    // named, since the record is made before the failure.
    ASSERT_EQ(NoteOpen(db, 8, 0, &note), 0);
    EXPECT_EQ(a.lastAsked, Asked::Nothing);
    FailCall(ORDINAL_FormulaCompile, 1, ERR_FORMULA_SYNTAX);
    Compile("Unable to decompile formula.\n");
    EXPECT_EQ(a.formulaText, "Unable to decompile formula.\n");
    FailCall(ORDINAL_ItemLookup, 1, ERR_INJECTED_FAULT);
    StartCell(note, "Größe");
    EXPECT_EQ(a.lastAsked, Asked::Item);
    EXPECT_EQ(a.itemName(), "Größe");
    ASSERT_EQ(NoteClose(note), 0);
    EXPECT_EQ(a.notesOpened, 2u);

    // A note that cannot be opened is named, and not counted as opened.
    EXPECT_NE(NoteOpen(db, 99, 0, &note), 0);
    FailCall(ORDINAL_NoteOpen, 1, ERR_NOTE_NOT_FOUND);
    EXPECT_NE(NoteOpen(db, 12, 0, &note), 0);
    EXPECT_EQ(a.noteId, 12u);
    EXPECT_FALSE(a.noteOpened);
    EXPECT_EQ(a.notesOpened, 2u);

    ResetActivity();
    EXPECT_FALSE(a.noteAsked);
    EXPECT_EQ(a.notesOpened, 0u);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ActivityTest, ProgressComesAtTheFirstNoteThenEveryNNotesOpened) {
    struct Seen {
        std::vector<unsigned> counts;
    } seen;
    OnNotesOpened(
        2, [](unsigned opened, void* context) { static_cast<Seen*>(context)->counts.push_back(opened); }, &seen);
    for (int round = 0; round < 3; ++round) {
        for (NoteId id : {4u, 8u, 99u}) {  // 99 is not in the database: never counted
            uint32_t note = 0;
            if (NoteOpen(db, id, 0, &note) == 0) {
                NoteClose(note);
            }
        }
    }
    EXPECT_EQ(seen.counts, (std::vector<unsigned>{1, 2, 4, 6}));
    OnNotesOpened(0, nullptr, nullptr);
    uint32_t note = 0;
    ASSERT_EQ(NoteOpen(db, 4, 0, &note), 0);
    NoteClose(note);
    EXPECT_EQ(seen.counts.size(), 4u);
    EXPECT_EQ(LastActivity().notesOpened, 7u);
}

}  // namespace
