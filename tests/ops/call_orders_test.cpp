// The core driven in orders of calls that the platform allows but the filter does not use:
// a value lookup with no presence lookup before it, items asked in another order than the
// note holds them, one formula compiled once and computed for many notes, ID tables fed out
// of order, and blocks given back in other orders. Each gives what the filter's own order
// gives, and leaves nothing behind.
#include <algorithm>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/status.h"
#include "notescore/value.h"

using namespace notescore;

namespace {

class CallOrderTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        db = CreateDatabase("orders");
        for (NoteId id : {4u, 8u, 12u}) {
            ASSERT_TRUE(AddNote(db, id));
            ASSERT_TRUE(AddItem(db, id, "Customer", Value::Text("C" + std::to_string(id))));
            ASSERT_TRUE(AddItem(db, id, "Amount", Value::Number(id * 10.0)));
            ASSERT_TRUE(AddItem(db, id, "Tags", Value::TextList({"t" + std::to_string(id), "x"})));
        }
    }

    // The item's value as text, asked for with no presence lookup before it.
    std::string ValueText(uint32_t note, const std::string& name) {
        BlockId item{}, value{};
        uint16_t type = 0;
        uint32_t length = 0;
        if (ItemLookup(note, name.c_str(), static_cast<uint16_t>(name.size()), &item, &type, &value, &length) != 0) {
            return "<none>";
        }
        char text[256];
        uint16_t n = ItemValueToText(type, value, length, text, 255, ',');
        return std::string(text, n);
    }

    uint32_t db = 0;
};

TEST_F(CallOrderTest, ValueLookupsAloneAndInAnyOrderOfItems) {
    uint32_t note = 0;
    ASSERT_EQ(NoteOpen(db, 8, 0, &note), 0);
    // Backwards, repeated, and a missing name between: each answer is the item's own.
    const std::vector<std::pair<std::string, std::string>> asks = {
        {"Tags", "t8,x"},   {"Amount", "80"}, {"Customer", "C8"}, {"Missing", "<none>"},
        {"Customer", "C8"}, {"Tags", "t8,x"}, {"amount", "80"},   {"Tags", "t8,x"}};
    for (const auto& [name, want] : asks) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ValueText(note, name), want);
    }
    // A presence lookup after the value lookups answers as before.
    EXPECT_EQ(ItemLookup(note, "Amount", 6, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ItemLookup(note, "", 0, nullptr, nullptr, nullptr, nullptr), ERR_ITEM_NOT_FOUND);
    // Two notes open at once, asked in turn.
    uint32_t other = 0;
    ASSERT_EQ(NoteOpen(db, 12, 0, &other), 0);
    EXPECT_EQ(ValueText(other, "Customer"), "C12");
    EXPECT_EQ(ValueText(note, "Customer"), "C8");
    EXPECT_EQ(ValueText(other, "Amount"), "120");
    EXPECT_EQ(NoteClose(note), 0);
    EXPECT_EQ(NoteClose(other), 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CallOrderTest, OneFormulaCompiledOnceAndComputedForManyNotes) {
    const std::string source = "Customer + \"/\" + @Text(Amount * 2)";
    uint32_t formula = 0;
    uint16_t compiledLength = 0;
    ASSERT_EQ(FormulaCompile(nullptr, 0, source.c_str(), static_cast<uint16_t>(source.size()), &formula,
                             &compiledLength, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    const void* compiled = OSLockHandle(formula);
    ASSERT_NE(compiled, nullptr);
    uint32_t computation = 0;
    ASSERT_EQ(ComputeStart(0, compiled, &computation), 0);
    // The compiled block goes first: the computation is the caller's to end, not the block.
    OSUnlockHandle(formula);
    OSFreeHandle(formula);
    // The notes twice, in another order than their IDs, all open at once.
    std::vector<uint32_t> notes;
    for (NoteId id : {12u, 4u, 8u, 4u}) {
        uint32_t note = 0;
        ASSERT_EQ(NoteOpen(db, id, 0, &note), 0);
        notes.push_back(note);
    }
    const std::vector<std::string> want = {"C12/240", "C4/80", "C8/160", "C4/80"};
    std::vector<uint32_t> results;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        uint32_t result = 0, length = 0;
        ASSERT_EQ(ComputeEvaluate(computation, notes[i], &result, &length, nullptr, nullptr, nullptr), 0);
        results.push_back(result);
        const auto* bytes = static_cast<const uint8_t*>(OSLockHandle(result));
        ASSERT_NE(bytes, nullptr);
        ASSERT_GE(length, 2u);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x0500);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 2, length - 2), want[i]);
        OSUnlockHandle(result);
    }
    // Results freed after the computation ended, newest first; notes closed out of order.
    EXPECT_EQ(ComputeEnd(computation), 0);
    std::reverse(results.begin(), results.end());
    for (uint32_t result : results) OSFreeHandle(result);
    for (std::size_t i : {2u, 0u, 3u, 1u}) EXPECT_EQ(NoteClose(notes[i]), 0);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(CallOrderTest, IdTablesFedInAnyOrderScanAscendingOnce) {
    const std::vector<std::vector<uint32_t>> orders = {
        {40, 30, 20, 10},
        {0x80000004u, 7, 0xFFFFFFFFu, 7, 1, 0x10000, 3},
        {5, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5},
    };
    for (const auto& order : orders) {
        uint32_t table = 0;
        ASSERT_EQ(IdTableCreate(4, &table), 0);
        std::vector<uint32_t> want;
        for (uint32_t id : order) {
            int32_t inserted = -1;
            ASSERT_EQ(IdTableInsert(table, id, &inserted), 0);
            const bool fresh = std::find(want.begin(), want.end(), id) == want.end();
            EXPECT_EQ(inserted != 0, fresh) << id;
            if (fresh) want.push_back(id);
        }
        std::sort(want.begin(), want.end());
        std::vector<uint32_t> got;
        uint32_t id = 0;
        for (int32_t first = 1; IdTableScan(table, first, &id) != 0; first = 0) got.push_back(id);
        EXPECT_EQ(got, want);
        EXPECT_EQ(IdTableDestroy(table), 0);
    }
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
