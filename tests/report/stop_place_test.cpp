// Where the host says a failed export stopped, whatever the order of the calls that led
// there: the failing call's item name or formula text is matched to the view's columns. One
// match names the column, several name them all, none names the item; a formula compiled
// once and computed for many notes is named at the note it failed on.
#include <string>
#include <vector>

#include "core_fixture.h"
#include "export_report.h"
#include "notes_api.h"
#include "notescore/activity.h"
#include "notescore/database.h"
#include "notescore/status.h"
#include "notescore/value.h"

using namespace notescore;

namespace {

class StopPlaceTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        db = CreateDatabase("orders");
        for (NoteId id : {4u, 8u, 12u}) {
            ASSERT_TRUE(AddNote(db, id));
            ASSERT_TRUE(AddItem(db, id, "Amount", Value::Number(id)));
        }
        ResetActivity();
    }

    std::vector<std::string> Report(Status status) {
        host::StopPlace place;
        place.status = status;
        place.activity = LastActivity();
        place.columns = &columns;
        place.database = db;
        return host::DescribeStopPlace(place);
    }

    uint32_t Open(NoteId id) {
        uint32_t note = 0;
        EXPECT_EQ(NoteOpen(db, id, 0, &note), 0);
        return note;
    }

    uint32_t db = 0;
    std::vector<ColumnDef> columns = {
        {"Total", "Amount", "", 0, {}, {}},
        {"Also total", "Amount", "", 0, {}, {}},
        {"Half", "", "Amount / 2", 0, {}, {}},
        {"Share", "", "Amount / (Amount - 12)", 0, {}, {}},
        {"Share again", "", "Amount / (Amount - 12)", 0, {}, {}},
    };
};

TEST_F(StopPlaceTest, AFailedValueLookupWithNoPresenceLookupBeforeIt) {
    struct Case {
        const char* name;
        std::string item;
        std::string line;
    } cases[] = {
        {"one column shows it", "Amount",
         "it stopped at document 0x4 (4), column 1 \"Total\" or 2 \"Also total\", which show the item \"Amount\" "
         "(the first document of the export)"},
        {"no column shows it", "Discount",
         "it stopped at document 0x4 (4), at the item \"Discount\" (the first document of the export)"},
    };
    columns.erase(columns.begin() + 1);  // now one column shows Amount
    cases[0].line = "it stopped at document 0x4 (4), column 1 \"Total\" (the first document of the export)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetActivity();
        uint32_t note = Open(4);
        BlockId item{}, value{};
        uint16_t type = 0;
        uint32_t length = 0;
        FailCall(ORDINAL_ItemLookup, 1, ERR_INJECTED_FAULT);
        EXPECT_EQ(ItemLookup(note, c.item.c_str(), static_cast<uint16_t>(c.item.size()), &item, &type, &value, &length),
                  ERR_INJECTED_FAULT);
        EXPECT_EQ(Report(ERR_INJECTED_FAULT), std::vector<std::string>{c.line});
        EXPECT_EQ(NoteClose(note), 0);
    }
    // Two columns showing the item are both named.
    columns.insert(columns.begin() + 1, {"Also total", "Amount", "", 0, {}, {}});
    ResetActivity();
    uint32_t note = Open(4);
    FailCall(ORDINAL_ItemLookup, 1, ERR_INJECTED_FAULT);
    uint16_t type = 0;
    ItemLookup(note, "Amount", 6, nullptr, &type, nullptr, nullptr);
    EXPECT_EQ(Report(ERR_INJECTED_FAULT),
              std::vector<std::string>{"it stopped at document 0x4 (4), column 1 \"Total\" or 2 \"Also total\", which "
                                       "show the item \"Amount\" (the first document of the export)"});
    EXPECT_EQ(NoteClose(note), 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(StopPlaceTest, AFormulaCompiledOnceFailsAtTheNoteItIsComputedFor) {
    // Compiled before any note is open, computed for each open note in turn; the third note
    // divides by zero.
    const std::string source = "Amount / (Amount - 12)";
    uint32_t formula = 0;
    uint16_t compiledLength = 0;
    ASSERT_EQ(FormulaCompile(nullptr, 0, source.c_str(), static_cast<uint16_t>(source.size()), &formula,
                             &compiledLength, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    uint32_t computation = 0;
    ASSERT_EQ(ComputeStart(0, OSLockHandle(formula), &computation), 0);
    OSUnlockHandle(formula);
    OSFreeHandle(formula);
    std::vector<uint32_t> notes = {Open(4), Open(8), Open(12)};
    Status failed = 0;
    for (uint32_t note : notes) {
        uint32_t result = 0, length = 0;
        // Other cells' lookups come between the computations.
        ItemLookup(note, "Amount", 6, nullptr, nullptr, nullptr, nullptr);
        failed = ComputeEvaluate(computation, note, &result, &length, nullptr, nullptr, nullptr);
        if (failed != 0) break;
        OSFreeHandle(result);
    }
    ASSERT_NE(failed, 0);
    ASSERT_EQ(ComputeEnd(computation), 0);  // the report is made after the computation ended
    std::vector<std::string> lines = Report(failed);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "it stopped at document 0xC (12), column 4 \"Share\" or 5 \"Share again\", in their formula: "
              "Amount / (Amount - 12) (2 documents were written before it)");
    for (uint32_t note : notes) EXPECT_EQ(NoteClose(note), 0);
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
