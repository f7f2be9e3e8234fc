// Rows: each cell from the note's item or the column's formula, every result type through a
// whole export, the order of the row's Notes calls, and each failure of a row.
#include "export_fixture.h"
#include "misbehaving_core.h"
#include "notescore/status.h"

using namespace exporttest;
using notescore::ColumnDef;
using notescore::Value;

namespace {

const std::string kCellStart = "<td align='center'><font color='#4169E1'>";
const std::string kCellEnd = "</font></td>";

class NoteRowTest : public ExportTest {
protected:
    void OrderNote(NoteId id) {
        AddNote(id, {{"Customer", Value::Text("Acme & Sons <ltd>")},
                     {"Tags", Value::TextList({"red", "blue"})},
                     {"Amount", Value::Number(1234.5)},
                     {"Qty", Value::Numbers({1, 2.5}, {{3, 4}})},
                     {"Due", Value::Time(At("2004-06-01 13:45"))},
                     {"Window", Value::Times({At("2004-06-01")}, {{At("2004-06-02 08:00"), At("2004-06-03 17:00")}})},
                     {"Blob", Value::Raw(0x1234, {1, 2, 3})}});
    }
};

TEST_F(NoteRowTest, EachSourceAndEachResultType) {
    struct Column {
        ColumnDef column;
        std::string cell;
    } cells[] = {
        {{"Text item", "Customer", "", 0, {}, {}}, "Acme &amp; Sons &lt;ltd&gt;"},
        // Items are converted by Notes in its own way, whatever the column's formats say.
        {{"Number item", "Amount", "", 0, kTwoDecimals, kIsoDateOnly}, "1234.5"},
        {{"List item", "Tags", "", 0, {}, {}}, "red,blue"},
        {{"Range item", "Qty", "", 0, {}, {}}, "1,2.5,3-4"},
        {{"Formula text", "", "Customer + \"!\"", 0, {}, {}}, "Acme &amp; Sons &lt;ltd&gt;!"},
        {{"Formula list", "", "Tags", 0, {}, {}}, "red,blue"},
        {{"Formula number", "", "Amount * 2", 0, kTwoDecimals, {}}, "2469.00"},
        {{"Formula override", "", "Amount * 1000", notescore::kColumnFlagFixedNumbers, kTwoDecimals, {}}, "1,234,500"},
        {{"Formula numbers", "", "Qty", 0, kGeneral, {}}, "1,2.5; 3-4"},
        {{"Formula time", "", "Due", 0, {}, kIsoDateOnly}, "2004-06-01"},
        {{"Formula times", "", "Window", 0, {}, kIsoDateOnly}, "2004-06-01 ; 2004-06-02-06/03/2004 17:00:00"},
        {{"Formula default time", "", "Due", 0, {}, kDefaultTime}, "06/01/2004 13:45:00"},
        {{"Formula unknown type", "", "Blob", 0, {}, {}}, "TYPE_INVALID_OR_UNKNOWN"},
        {{"Neither", "", "", 0, {}, {}}, ""},
        {{"Missing item, no formula", "Nope", "", 0, {}, {}}, ""},
        {{"Item before formula", "Customer", "\"formula\"", 0, {}, {}}, "Acme &amp; Sons &lt;ltd&gt;"},
        {{"Formula when the item is missing", "Nope", "\"fallback\"", 0, {}, {}}, "fallback"},
        {{"Formula markup", "", "\"<i>\" + Customer + \"</i>\"", 0, {}, {}},
         "&lt;i&gt;Acme &amp; Sons &lt;ltd&gt;&lt;/i&gt;"},
    };
    std::vector<ColumnDef> wanted;
    std::vector<std::string> titles, row;
    for (const auto& c : cells) {
        wanted.push_back(c.column);
        titles.push_back(c.column.title);
        row.push_back(c.cell);
    }
    SetColumns(wanted);
    OrderNote(0x10);
    // An item's text ends where its conversion says, also against a core that writes no NUL
    // after it or another byte: a shorter text after a longer one shows nothing of it.
    for (const auto& end : misbehave::kTextEnds) {
        SCOPED_TRACE(end.name);
        misbehave::EndTextsWith(end.end);
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.page, ExpectedPage(titles, {row}));
        EXPECT_AUDIT_CLEAN();
    }
    misbehave::Reset();
}

// The formula cell compiles, starts, evaluates, formats, then releases the result, the
// formula and the computation in that order; nothing is kept for the next note.
TEST_F(NoteRowTest, TheFormulaCellsCallsInOrder) {
    SetColumns({{"N", "", "Amount * 2", 0, {}, {}}});
    OrderNote(0x10);
    OrderNote(0x20);
    notescore::StartTrace();
    ASSERT_EQ(Run().status, 0);
    std::vector<uint16_t> row;
    bool inRow = false;
    for (const auto& event : notescore::Trace()) {
        if (event.ordinal == ORDINAL_NoteOpen) inRow = true;
        if (inRow && event.ordinal != ORDINAL_OSLoadString) row.push_back(event.ordinal);
        if (event.ordinal == ORDINAL_NoteClose) break;
    }
    std::vector<uint16_t> expected = {ORDINAL_NoteOpen,     ORDINAL_ItemLookup,     ORDINAL_FormulaCompile,
                                      ORDINAL_OSLockHandle, ORDINAL_ComputeStart,   ORDINAL_ComputeEvaluate,
                                      ORDINAL_OSLockHandle, ORDINAL_NumberToText,   ORDINAL_OSUnlockHandle,
                                      ORDINAL_OSFreeHandle, ORDINAL_OSUnlockHandle, ORDINAL_OSFreeHandle,
                                      ORDINAL_ComputeEnd,   ORDINAL_NoteClose};
    EXPECT_EQ(row, expected);
    EXPECT_EQ(notescore::CallCount(ORDINAL_FormulaCompile), 2u);  // once per note, never cached
    EXPECT_AUDIT_CLEAN();
}

// Each failure of a row ends the export with its status. Only the note's open and close
// and a lock that yields null show a message; the page keeps the row's unfinished markup.
TEST_F(NoteRowTest, EachFailureOfARow) {
    SetColumns({{"Customer", "Customer", "", 0, {}, {}}, {"Double", "", "Amount * 2", 0, {}, {}}});
    OrderNote(0x10);
    const std::string start = kPageHead + TitleRow({"Customer", "Double"});
    const std::string firstCell = "<tr>" + kCellStart + "Acme &amp; Sons &lt;ltd&gt;" + kCellEnd;
    // Locks before the row: descriptor array, 2 titles, 1 item name, 1 formula, 1 decompiled
    // text, 1 collection buffer; the row's are the 8th (formula) and the 9th (result).
    struct Case {
        const char* name;
        uint16_t ordinal;
        unsigned nth;
        Status injected;
        Status status;
        uint16_t message;  // 0: none
        std::string page;
    } cases[] = {
        {"note cannot be opened", ORDINAL_NoteOpen, 1, notescore::ERR_NOTE_NOT_FOUND, notescore::ERR_NOTE_NOT_FOUND,
         MSG_OPEN_NOTE, start},
        {"item cannot be looked up", ORDINAL_ItemLookup, 2, notescore::ERR_NOTE_INVALID, notescore::ERR_NOTE_INVALID, 0,
         start + "<tr>" + kCellStart},
        {"formula does not compile", ORDINAL_FormulaCompile, 1, notescore::ERR_FORMULA_SYNTAX,
         notescore::ERR_FORMULA_SYNTAX, 0, start + firstCell + kCellStart},
        {"formula cannot be locked", ORDINAL_OSLockHandle, 8, 0, MSG_LOCK_FAILED, MSG_LOCK_FAILED,
         start + firstCell + kCellStart},
        {"computation cannot start", ORDINAL_ComputeStart, 1, notescore::ERR_NO_MEMORY, notescore::ERR_NO_MEMORY, 0,
         start + firstCell + kCellStart},
        {"evaluation fails", ORDINAL_ComputeEvaluate, 1, notescore::ERR_FORMULA_TYPE, notescore::ERR_FORMULA_TYPE, 0,
         start + firstCell + kCellStart},
        {"result cannot be locked", ORDINAL_OSLockHandle, 9, 0, MSG_LOCK_FAILED, MSG_LOCK_FAILED,
         start + firstCell + kCellStart},
        {"number cannot be converted", ORDINAL_NumberToText, 1, notescore::ERR_NUMBER_FORMAT,
         notescore::ERR_NUMBER_FORMAT, 0, start + firstCell + kCellStart},
        {"computation cannot end", ORDINAL_ComputeEnd, 1, notescore::ERR_COMPUTATION_INVALID,
         notescore::ERR_COMPUTATION_INVALID, 0, start + firstCell + kCellStart + "2469"},
        {"note cannot be closed", ORDINAL_NoteClose, 1, notescore::ERR_NOTE_INVALID, notescore::ERR_NOTE_INVALID,
         MSG_CLOSE_NOTE, start + firstCell + kCellStart + "2469" + kCellEnd + "</tr>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notescore::ClearFaults();
        notescore::FailCall(c.ordinal, c.nth, c.injected);
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.messages,
                  c.message ? std::vector<std::string>{Message(c.message)} : std::vector<std::string>{});
        EXPECT_EQ(outcome.page, c.page);
        // A close or end that fails leaves its object with the core; the library asked once.
        if (c.ordinal == ORDINAL_ComputeEnd || c.ordinal == ORDINAL_NoteClose) {
            notescore::ClearFaults();
            std::vector<notescore::LiveObject> left;
            for (const auto& object : notescore::LiveObjects()) {
                if (object.owner == notescore::Owner::Library) left.push_back(object);
            }
            ASSERT_EQ(left.size(), 1u) << notescore::AuditReport();
            if (c.ordinal == ORDINAL_ComputeEnd) {
                EXPECT_EQ(left[0].kind, notescore::ObjectKind::Computation);
                EXPECT_EQ(ComputeEnd(left[0].handle), 0);
            } else {
                EXPECT_EQ(left[0].kind, notescore::ObjectKind::Note);
                EXPECT_EQ(NoteClose(left[0].handle), 0);
            }
        }
        EXPECT_AUDIT_CLEAN();
    }
}

// A formula that could not be decompiled is compiled for the first note and fails there.
TEST_F(NoteRowTest, ADecompileFailureStopsTheExportAtTheFirstNote) {
    SetColumns({{"F", "", "Amount * 2", 0, {}, {}}});
    OrderNote(0x10);
    OrderNote(0x20);
    notescore::FailCall(ORDINAL_FormulaDecompile, 1, notescore::ERR_FORMULA_CORRUPT);
    Outcome outcome = Run();
    notescore::FormulaError error;
    EXPECT_TRUE(notescore::CompileFormulaBytes("Unable to decompile formula.\n", &error).empty());
    EXPECT_NE(error.status, 0);
    EXPECT_EQ(outcome.status, error.status);
    EXPECT_TRUE(outcome.messages.empty());
    EXPECT_EQ(notescore::CallCount(ORDINAL_FormulaCompile), 1u);
    EXPECT_EQ(outcome.page, kPageHead + TitleRow({"F"}) + "<tr>" + kCellStart);
    EXPECT_AUDIT_CLEAN();
}

// A conversion that writes nothing leaves the cell empty, not the previous cell's text.
TEST_F(NoteRowTest, AnItemConversionThatWritesNothingGivesAnEmptyCell) {
    SetColumns({{"C", "Customer", "", 0, {}, {}}});
    AddNote(0x10, {{"Customer", Value::Text("Amber")}});
    AddNote(0x20, {{"Customer", Value::Text("Beige")}});
    AddNote(0x30, {{"Customer", Value::Text("Cyan")}});
    notescore::FailCall(ORDINAL_ItemValueToText, 2, 0);
    Outcome outcome = Run();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.page, ExpectedPage({"C"}, {{"Amber"}, {""}, {"Cyan"}}));
    EXPECT_AUDIT_CLEAN();
}

// A result shorter than its type word announces stops the export with 13193 and its message,
// shown after the cell's result, formula and computation are released in the usual order;
// nothing of the cell's text is written.
TEST_F(NoteRowTest, AResultThatDoesNotHoldItsValueStopsTheExport) {
    misbehave::Reset();
    SetColumns({{"Customer", "Customer", "", 0, {}, {}}, {"Double", "", "Amount * 2", 0, {}, {}}});
    OrderNote(0x10);
    OrderNote(0x20);
    misbehave::ShortenResult(1, 5);  // a number result of 10 bytes, said to be 5
    notescore::StartTrace();
    Outcome outcome = Run();
    notescore::StopTrace();
    misbehave::Reset();
    EXPECT_EQ(outcome.status, MSG_MALFORMED_RESULT);
    EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(MSG_MALFORMED_RESULT)});
    EXPECT_EQ(outcome.page, kPageHead + TitleRow({"Customer", "Double"}) + "<tr>" + kCellStart +
                                "Acme &amp; Sons &lt;ltd&gt;" + kCellEnd + kCellStart);
    std::vector<notescore::TraceEvent> afterEvaluate;
    bool seen = false;
    for (const auto& event : notescore::Trace()) {
        if (event.ordinal == ORDINAL_ComputeEvaluate) seen = true;
        if (seen && event.ordinal != ORDINAL_OSLoadString) afterEvaluate.push_back(event);
    }
    std::vector<uint16_t> ordinals;
    for (const auto& event : afterEvaluate) ordinals.push_back(event.ordinal);
    std::vector<uint16_t> expected = {ORDINAL_ComputeEvaluate, ORDINAL_OSLockHandle,   ORDINAL_OSUnlockHandle,
                                      ORDINAL_OSFreeHandle,    ORDINAL_OSUnlockHandle, ORDINAL_OSFreeHandle,
                                      ORDINAL_ComputeEnd,      ORDINAL_NoteClose,      ORDINAL_IdTableDestroy};
    ASSERT_EQ(ordinals, expected);
    const uint32_t result = afterEvaluate[1].handle;  // released first, then the formula
    EXPECT_EQ(afterEvaluate[2].handle, result);
    EXPECT_EQ(afterEvaluate[3].handle, result);
    EXPECT_NE(afterEvaluate[4].handle, result);
    EXPECT_EQ(afterEvaluate[5].handle, afterEvaluate[4].handle);
    EXPECT_EQ(notescore::CallCount(ORDINAL_NumberToText), 0u);
    EXPECT_EQ(notescore::CallCount(ORDINAL_NoteOpen), 1u);
    // The message's text is loaded (707 OSLoadString) once the cell has released all it held,
    // before the note is closed.
    std::vector<uint16_t> withMessage;
    seen = false;
    for (const auto& event : notescore::Trace()) {
        if (event.ordinal == ORDINAL_ComputeEvaluate) seen = true;
        if (seen) withMessage.push_back(event.ordinal);
    }
    expected.insert(expected.end() - 2, ORDINAL_OSLoadString);
    EXPECT_EQ(withMessage, expected);
    EXPECT_AUDIT_CLEAN();
}

// Items whose bytes are shorter than their type's layout reach a formula as they are: the
// result does not hold its value, and the export stops with 13193 and its message.
TEST_F(NoteRowTest, MalformedItemBytesThroughAFormulaStopTheExport) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"number of 2 bytes", {0x00, 0x03, 0x01, 0x02}},
        {"number list of 3 in 14 bytes", {0x01, 0x03, 0x03, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"time range without its bounds", {0x01, 0x04, 0x00, 0x00, 0x01, 0x00}},
        {"text list without its count", {0x01, 0x05}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartOver();
        SetColumns({{"Customer", "Customer", "", 0, {}, {}}, {"Bad", "", "Bad", 0, {}, {}}});
        AddNote(0x10, {{"Customer", Value::Text("Amber")}});
        ASSERT_TRUE(notescore::AddRawItem(db, 0x10, "Bad", c.bytes));
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, MSG_MALFORMED_RESULT);
        EXPECT_EQ(outcome.messages, std::vector<std::string>{Message(MSG_MALFORMED_RESULT)});
        EXPECT_EQ(outcome.page,
                  kPageHead + TitleRow({"Customer", "Bad"}) + "<tr>" + kCellStart + "Amber" + kCellEnd + kCellStart);
        EXPECT_AUDIT_CLEAN();
    }
}

// A text list entry that fails with a status whose low 14 bits are 0 is still a failure:
// the export stops with that status, and nothing of an earlier cell's text is shown.
TEST_F(NoteRowTest, AListEntryFailureWithoutLowBitsStillStops) {
    SetColumns({{"First", "", "Tags", 0, {}, {}}, {"Second", "", "Short", 0, {}, {}}});
    AddNote(0x10, {{"Tags", Value::TextList({"previous", "longer text"})}, {"Short", Value::TextList({"a", "b"})}});
    for (Status injected : {Status{0x4000}, Status{0x8000}, Status{0xC000}}) {
        SCOPED_TRACE(injected);
        notescore::ClearFaults();
        notescore::FailCall(ORDINAL_TextListEntry, 4, injected);  // the second cell's "b"
        Outcome outcome = Run();
        EXPECT_EQ(outcome.status, injected);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_EQ(outcome.page, kPageHead + TitleRow({"First", "Second"}) + "<tr>" + kCellStart +
                                    "previous,longer text" + kCellEnd + kCellStart);
        EXPECT_AUDIT_CLEAN();
    }
}

// A text list entry's status that masking would turn into one of the filter's own statuses
// (a failed write, a result that does not hold its value, a failed lock, the first and the
// last of the range 13184 to 13199 kept for them) is the core's failure all the same: it is
// returned as it is, and no message of the filter's is shown.
TEST_F(NoteRowTest, AListEntryFailureIsNeverTakenForOneOfTheFiltersOwn) {
    SetColumns({{"Tags", "", "Tags", 0, {}, {}}});
    AddNote(0x10, {{"Tags", Value::TextList({"red", "blue"})}});
    for (Status own : {Status{MSG_WRITE_OUTPUT_FILE}, Status{MSG_MALFORMED_RESULT}, Status{MSG_LOCK_FAILED},
                       Status{MSG_OPEN_OUTPUT_FILE}, Status{13199}}) {
        for (Status topBits : {Status{0x4000}, Status{0x8000}, Status{0xC000}}) {
            const Status injected = static_cast<Status>(topBits | own);
            SCOPED_TRACE(injected);
            notescore::ClearFaults();
            notescore::FailCall(ORDINAL_TextListEntry, 2, injected);
            Outcome outcome = Run();
            EXPECT_EQ(outcome.status, injected);
            EXPECT_TRUE(outcome.messages.empty());
            EXPECT_EQ(outcome.page, kPageHead + TitleRow({"Tags"}) + "<tr>" + kCellStart);
            EXPECT_AUDIT_CLEAN();
        }
    }
}

}  // namespace
