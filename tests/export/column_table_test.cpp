// Loading the column table from the host's descriptors: texts, formulas, formats, the
// override, decompile failures, locks that fail, and texts too long for their fields.
#include <cstring>

#include "export/column_table.h"
#include "export/output_stream.h"
#include "export_fixture.h"
#include "notescore/status.h"

using namespace exporttest;
using notescore::ColumnDef;

namespace {

const std::string kDecompileFailure = "Unable to decompile formula.\n";

std::string Bytes(const void* data, std::size_t size) {
    return std::string(static_cast<const char*>(data), size);
}

class ColumnTableTest : public ExportTest {
protected:
    // Fills the slots with leftovers of an imagined earlier export.
    void FillWithLeftovers() {
        for (auto& record : ColumnTable.columns) {
            std::strcpy(record.title, "old title");
            std::strcpy(record.itemName, "OldItem");
            std::strcpy(record.formulaText, "OldFormula + 1");
            std::memset(&record.numberFormat, 7, sizeof(record.numberFormat));
            std::memset(&record.timeFormat, 7, sizeof(record.timeFormat));
        }
    }

    Status Load() { return LoadColumnTable(columns.ArrayHandle(), columns.Count()); }

    // A handle field of descriptor i.
    uint32_t DescriptorHandle(uint16_t i, std::size_t offset) {
        std::vector<uint8_t> bytes = notescore::BlockContents(columns.ArrayHandle());
        return notescore::ReadU32(bytes.data() + i * host::kColDescSize + offset);
    }

    static bool NothingLocked() {
        for (const auto& object : notescore::LiveObjects()) {
            if (object.locks != 0) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(ColumnTableTest, CopiesTitlesItemNamesFormulasAndFormats) {
    FillWithLeftovers();
    ColumnDef customer{"Customer", "Customer", "", 0, kTwoDecimals, kIsoDateOnly};
    ColumnDef total{"Total", "", "Price * Quantity", 0, {}, {}};
    ColumnDef bare{"", "", "", 0, {}, {}};
    SetColumns({customer, total, bare});
    ASSERT_EQ(Load(), 0);

    const ColumnRecord& c0 = ColumnTable.columns[0];
    EXPECT_STREQ(c0.title, "Customer");
    EXPECT_STREQ(c0.itemName, "Customer");
    EXPECT_STREQ(c0.formulaText, "");
    EXPECT_EQ(Bytes(&c0.numberFormat, 4), Bytes(&kTwoDecimals, 4));
    EXPECT_EQ(Bytes(&c0.timeFormat, 4), Bytes(&kIsoDateOnly, 4));
    const ColumnRecord& c1 = ColumnTable.columns[1];
    EXPECT_STREQ(c1.title, "Total");
    EXPECT_STREQ(c1.itemName, "");
    EXPECT_STREQ(c1.formulaText, "Price * Quantity");
    const ColumnRecord& c2 = ColumnTable.columns[2];
    EXPECT_STREQ(c2.title, "");
    EXPECT_STREQ(c2.itemName, "");
    EXPECT_STREQ(c2.formulaText, "");
    EXPECT_EQ(Bytes(&c2.numberFormat, 4), std::string(4, '\0'));
    // Slots beyond the count are not touched.
    EXPECT_STREQ(ColumnTable.columns[3].title, "old title");
    EXPECT_TRUE(NothingLocked());
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ColumnTableTest, ACountOfZeroLeavesEveryRecordAsItWas) {
    FillWithLeftovers();
    SetColumns({});
    ASSERT_EQ(Load(), 0);
    EXPECT_STREQ(ColumnTable.columns[0].title, "old title");
    EXPECT_AUDIT_CLEAN();
}

// Only the lengths say whether a text is there: a zero length leaves the field empty and
// its handle alone, whatever the handle field holds.
TEST_F(ColumnTableTest, ZeroLengthsMeanNoTextWhateverTheHandles) {
    FillWithLeftovers();
    uint32_t text = notescore::HostAllocText("should not be read");
    std::vector<uint8_t> descriptor(host::kColDescSize, 0);
    host::PutU32(descriptor.data() + 6, text);
    host::PutU32(descriptor.data() + 12, text);
    host::PutU32(descriptor.data() + 18, text);
    uint32_t array = notescore::HostAllocBlock(descriptor.data(), descriptor.size());
    notescore::StartTrace();
    ASSERT_EQ(LoadColumnTable(array, 1), 0);
    for (const auto& event : notescore::Trace()) {
        EXPECT_NE(event.handle, text) << "ordinal " << event.ordinal;
    }
    EXPECT_STREQ(ColumnTable.columns[0].title, "");
    EXPECT_STREQ(ColumnTable.columns[0].itemName, "");
    EXPECT_STREQ(ColumnTable.columns[0].formulaText, "");
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ColumnTableTest, TheFixedNumberFlagOverridesTheDescriptorsFormat) {
    ColumnDef overridden{"", "Amount", "", notescore::kColumnFlagFixedNumbers, kTwoDecimals, kIsoDateOnly};
    ColumnDef otherFlags{"", "Amount", "", 0xFEFFu, kTwoDecimals, kIsoDateOnly};
    SetColumns({overridden, otherFlags});
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Bytes(&ColumnTable.columns[0].numberFormat, 4), std::string("\0\1\1\0", 4));
    EXPECT_EQ(Bytes(&ColumnTable.columns[0].timeFormat, 4), Bytes(&kIsoDateOnly, 4));
    EXPECT_EQ(Bytes(&ColumnTable.columns[1].numberFormat, 4), Bytes(&kTwoDecimals, 4));
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ColumnTableTest, AFormulaThatCannotBeDecompiledGetsTheFailureText) {
    SetColumns({{"A", "", "Price * 2", 0, {}, {}}, {"B", "", "Price * 3", 0, {}, {}}});
    // The core refuses the first decompile; the second column still loads.
    notescore::FailCall(ORDINAL_FormulaDecompile, 1, notescore::ERR_FORMULA_CORRUPT);
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(ColumnTable.columns[0].formulaText, kDecompileFailure);
    EXPECT_STREQ(ColumnTable.columns[1].formulaText, "Price * 3");
    EXPECT_TRUE(NothingLocked());
    EXPECT_AUDIT_CLEAN();

    // A damaged compiled block fails to decompile by itself.
    uint8_t garbage[] = {0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0};
    uint32_t damaged = notescore::HostAllocBlock(garbage, sizeof(garbage));
    std::vector<uint8_t> descriptor(host::kColDescSize, 0);
    host::PutU16(descriptor.data() + 16, sizeof(garbage));
    host::PutU32(descriptor.data() + 18, damaged);
    uint32_t array = notescore::HostAllocBlock(descriptor.data(), descriptor.size());
    ASSERT_EQ(LoadColumnTable(array, 1), 0);
    EXPECT_EQ(ColumnTable.columns[0].formulaText, kDecompileFailure);
    EXPECT_TRUE(NothingLocked());
    EXPECT_AUDIT_CLEAN();
}

TEST_F(ColumnTableTest, AShorterFormulaKeepsNothingOfALongerOneInTheSameSlot) {
    SetColumns({{"", "", "@UpperCase(Customer) + \" and a long tail of text\"", 0, {}, {}}});
    ASSERT_EQ(Load(), 0);
    SetColumns({{"", "", "1", 0, {}, {}}});
    ASSERT_EQ(Load(), 0);
    EXPECT_STREQ(ColumnTable.columns[0].formulaText, "1");
    EXPECT_AUDIT_CLEAN();
}

// The descriptor array cannot be locked: the diagnostic goes to the output, the load fails
// as for any other lock, and no record is touched.
TEST_F(ColumnTableTest, AnArrayThatCannotBeLockedIsAFailure) {
    FillWithLeftovers();
    SetColumns({{"A", "Item", "1", 0, kTwoDecimals, kIsoDateOnly}, {"B", "", "", 0, {}, {}}});
    notescore::NullLock(columns.ArrayHandle());
    ASSERT_TRUE(OpenOutputStream(PagePath().c_str()));
    EXPECT_EQ(Load(), MSG_LOCK_FAILED);
    CloseOutputStream();
    EXPECT_EQ(ReadFile(PagePath()), "pColDesc este NULL");
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(ColumnTable.columns[i].title, "old title");
        EXPECT_STREQ(ColumnTable.columns[i].formulaText, "OldFormula + 1");
    }
    EXPECT_EQ(notescore::CallCount(ORDINAL_OSLockHandle), 1u);
    EXPECT_AUDIT_CLEAN();
}

// Any other lock that yields null stops the load with 13192 and leaves nothing locked or
// allocated by the library.
TEST_F(ColumnTableTest, ANullLockInsideTheLoaderIsAFailure) {
    struct Case {
        const char* name;
        unsigned lock;  // which lock of the load yields null: array, title, item, formula, text
    } cases[] = {{"title", 2}, {"item name", 3}, {"compiled formula", 4}, {"decompiled text", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notescore::ResetCore();
        SetColumns({{"Title", "Item", "Price * 2", 0, {}, {}}});
        notescore::FailCall(ORDINAL_OSLockHandle, c.lock, 0);
        EXPECT_EQ(Load(), MSG_LOCK_FAILED);
        EXPECT_EQ(notescore::CallCount(ORDINAL_OSUnlockHandle) + 1, notescore::CallCount(ORDINAL_OSLockHandle));
        EXPECT_TRUE(NothingLocked());
        EXPECT_AUDIT_CLEAN();
    }
}

TEST_F(ColumnTableTest, MoreColumnsThanSlotsTouchNothing) {
    SetColumns({{"A", "", "", 0, {}, {}}});
    EXPECT_EQ(LoadColumnTable(columns.ArrayHandle(), COLUMN_TABLE_SLOTS + 1), MSG_TOO_MANY_COLUMNS);
    EXPECT_EQ(notescore::CallCount(ORDINAL_OSLockHandle), 0u);

    std::vector<ColumnDef> full(COLUMN_TABLE_SLOTS, ColumnDef{"", "", "", 0, {}, {}});
    full.back().title = "last";
    SetColumns(full);
    ASSERT_EQ(Load(), 0);
    EXPECT_STREQ(ColumnTable.columns[COLUMN_TABLE_SLOTS - 1].title, "last");
    EXPECT_AUDIT_CLEAN();
}

// A title too long is cut at the field's end; an item name too long is no item name (a cut
// one could name another item); a formula source too long is a decompile failure.
TEST_F(ColumnTableTest, TextsLongerThanTheirFields) {
    auto textFormula = [](std::size_t decompiledLength) {
        return "\"" + std::string(decompiledLength - 2, 'x') + "\"";
    };
    struct Case {
        const char* name;
        ColumnDef column;
        std::string title, itemName, formulaText;
    } cases[] = {
        {"title that just fits", {std::string(127, 't'), "", "", 0, {}, {}}, std::string(127, 't'), "", ""},
        {"title one too long", {std::string(128, 't'), "", "", 0, {}, {}}, std::string(127, 't'), "", ""},
        {"title far too long", {std::string(5000, 't'), "", "", 0, {}, {}}, std::string(127, 't'), "", ""},
        {"item name that just fits", {"", std::string(127, 'i'), "", 0, {}, {}}, "", std::string(127, 'i'), ""},
        {"item name one too long", {"", std::string(128, 'i'), "", 0, {}, {}}, "", "", ""},
        {"formula that just fits", {"", "", textFormula(10127), 0, {}, {}}, "", "", textFormula(10127)},
        {"formula one too long", {"", "", textFormula(10128), 0, {}, {}}, "", "", kDecompileFailure},
        {"formula far too long", {"", "", textFormula(60000), 0, {}, {}}, "", "", kDecompileFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillWithLeftovers();
        SetColumns({c.column});
        ASSERT_EQ(Load(), 0);
        EXPECT_EQ(ColumnTable.columns[0].title, c.title);
        EXPECT_EQ(ColumnTable.columns[0].itemName, c.itemName);
        EXPECT_EQ(ColumnTable.columns[0].formulaText, c.formulaText);
        EXPECT_STREQ(ColumnTable.columns[1].title, "old title");
        EXPECT_TRUE(NothingLocked());
        EXPECT_AUDIT_CLEAN();
    }
}

}  // namespace
