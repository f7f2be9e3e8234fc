// The core's short cuts give what the long way gives: whole numbers of items as the
// general format writes them, the flat handle map with colliding handles, the handle table through growth and removals, the text-list cursor on a block whose buffer a new block reuses and on a list read on while other blocks come and go, ID tables
// fed out of order during a scan, faults armed after earlier ones have passed, and decoded
// formulas reused only for the very same bytes.
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <map>

#include "core_fixture.h"
#include "formula_cell.h"
#include "handle_map.h"
#include "memory_internal.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/formula.h"
#include "notescore/memory.h"
#include "notescore/status.h"
#include "notescore/timedate.h"
#include "notescore/value.h"

using namespace notescore;

namespace {

using FastPathTest = CoreTest;

TEST_F(FastPathTest, ItemNumbersReadAsTheGeneralFormatWritesThem) {
    const double numbers[] = {0, -0.0, 1, -1, 7, 10, 100, 1000, 123456789, -987654321, 999999999999999,
                              -999999999999999, 1e15, -1e15, 1e16, 0.5, -2.25, 1234.75, 1e-7, 4503599627370497.0};
    uint32_t database = CreateDatabase("numbers");
    ASSERT_TRUE(AddNote(database, 4));
    const NumberFormat general{{0, NUMBER_GENERAL, 0, 0}};
    for (double number : numbers) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(AddItem(database, 4, "N", Value::Number(number)));
        uint32_t note = 0;
        ASSERT_EQ(NoteOpen(database, 4, 0, &note), 0);
        BlockId item{}, value{};
        uint16_t type = 0;
        uint32_t length = 0;
        ASSERT_EQ(ItemLookup(note, "N", 1, &item, &type, &value, &length), 0);
        char text[256];
        uint16_t n = ItemValueToText(type, value, length, text, 255, ',');
        std::string expected;
        ASSERT_EQ(FormatNumber(general, number, expected), 0);
        EXPECT_EQ(std::string(text, n), expected);
        EXPECT_EQ(NoteClose(note), 0);
    }
    EXPECT_AUDIT_CLEAN();
}

TEST(HandleMapTest, CollidingHandlesStayFoundThroughInsertsAndErasures) {
    // Multiples of 4096 share the first entry as their home in every table of up to 4096
    // entries, and 175 plus a multiple the last one, so they make long runs (some wrapping
    // round the end) that erasures must close up; other handles land in and around them.
    std::minstd_rand random(3);
    detail::HandleMap map;
    std::map<uint32_t, uint32_t> model;
    for (int step = 0; step < 20000; ++step) {
        auto pick = static_cast<uint32_t>(random() % 300);
        uint32_t handle = pick < 100 ? (pick + 1) * 4096u : pick < 200 ? 175 + pick * 4096u : pick * 7 + 1;
        if (model.count(handle) != 0 && random() % 2 == 0) {
            EXPECT_EQ(map.Erase(handle), model[handle]) << "step " << step;
            model.erase(handle);
        } else if (model.count(handle) == 0) {
            auto slot = static_cast<uint32_t>(step);
            map.Insert(handle, slot);
            model[handle] = slot;
        }
        if (step % 500 == 0) {
            for (uint32_t h = 1; h <= 2200; ++h) {
                for (uint32_t k : {h, h * 4096u, 175 + h * 4096u}) {
                    auto it = model.find(k);
                    ASSERT_EQ(map.Find(k), it == model.end() ? detail::HandleMap::kNone : it->second) << k;
                }
            }
        }
    }
    EXPECT_EQ(map.Size(), model.size());
    EXPECT_EQ(map.Erase(12345), detail::HandleMap::kNone);
    EXPECT_EQ(map.Find(0), detail::HandleMap::kNone);
}

TEST_F(FastPathTest, EveryLiveHandleIsFoundThroughGrowthAndRemovals) {
    std::vector<uint32_t> blocks;
    for (uint32_t i = 0; i < 20000; ++i) {
        blocks.push_back(detail::AllocBlock(Owner::Library, &i, sizeof i, "numbered block"));
    }
    // Free a scattered two thirds or so, so that runs of the table close up in every pattern.
    std::vector<bool> freed(blocks.size(), false);
    std::minstd_rand random(12);
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        std::size_t i = random() % blocks.size();
        if (!freed[i]) {
            ASSERT_EQ(OSFreeHandle(blocks[i]), 0);
            freed[i] = true;
        }
    }
    for (uint32_t i = 0; i < 15000; ++i) {  // new handles land among the survivors
        blocks.push_back(detail::AllocBlock(Owner::Library, &i, sizeof i, "numbered block"));
        freed.push_back(false);
    }
    std::size_t alive = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        auto* bytes = static_cast<const uint32_t*>(OSLockHandle(blocks[i]));
        if (freed[i]) {
            EXPECT_EQ(bytes, nullptr);
            continue;
        }
        ++alive;
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(*bytes, i < 20000 ? i : i - 20000);
        EXPECT_EQ(OSUnlockHandle(blocks[i]), 0);
    }
    EXPECT_EQ(LiveObjects().size(), alive);
    EXPECT_EQ(Violations().size(), blocks.size() - alive);  // one per lock of a freed handle
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!freed[i]) {
            EXPECT_EQ(OSFreeHandle(blocks[i]), 0);
        }
    }
    EXPECT_TRUE(LiveObjects().empty());
}

std::vector<uint8_t> ListBytes(const std::vector<std::string>& entries) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeValue(Value::TextList(entries), bytes));
    return bytes;
}

// Reads entries of the list in the block in the order given, as text.
std::vector<std::string> Entries(uint32_t block, const std::vector<uint16_t>& order) {
    std::vector<std::string> texts;
    const auto* list = static_cast<const uint8_t*>(OSLockHandle(block));
    for (uint16_t i : order) {
        char* text = nullptr;
        uint16_t length = 0;
        EXPECT_EQ(TextListEntry(list, 1, i, &text, &length), 0);
        texts.emplace_back(text, length);
    }
    OSUnlockHandle(block);
    return texts;
}

TEST_F(FastPathTest, ListEntriesOfANewBlockInAReusedBufferAreTheNewOnes) {
    std::vector<uint8_t> first = ListBytes({"a", "bb", "ccc"});
    std::vector<uint8_t> second = ListBytes({"dddd", "e", "f"});
    ASSERT_EQ(first.size(), second.size());  // the same size: the new block may get the old buffer
    uint32_t block = HostAllocBlock(first.data(), first.size(), "first list");
    EXPECT_EQ(Entries(block, {0, 1}), (std::vector<std::string>{"a", "bb"}));
    ASSERT_TRUE(HostFreeBlock(block));
    block = HostAllocBlock(second.data(), second.size(), "second list");
    EXPECT_EQ(Entries(block, {2, 0, 1, 2}), (std::vector<std::string>{"f", "dddd", "e", "f"}));
    ASSERT_TRUE(HostFreeBlock(block));
    EXPECT_AUDIT_CLEAN();
}

// The cursor keeps the list's block from one entry to the next; whatever comes and goes in
// between, a list running past its block's end is still refused at the entry that would
// read past it, and never read from memory beyond.
TEST_F(FastPathTest, AListReadOnAfterOtherBlocksComeAndGoStaysInsideItsBlock) {
    enum class Between { Nothing, OthersLocked, OthersLockedAndFreed, OthersFreedBeforeTheList };
    for (Between between : {Between::Nothing, Between::OthersLocked, Between::OthersLockedAndFreed,
                            Between::OthersFreedBeforeTheList}) {
        SCOPED_TRACE(static_cast<int>(between));
        ResetCore();
        // Three entries of lengths 1, 1 and 50, with only "ab" and two more bytes after them.
        const std::vector<uint8_t> bytes = {0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0x32, 0x00, 'a', 'b', 'c', 'd'};
        std::vector<uint32_t> others;
        for (int i = 0; i < 5; ++i) {
            others.push_back(HostAllocText("other"));
        }
        uint32_t block = HostAllocBlock(bytes.data(), bytes.size(), "list");
        const auto* list = static_cast<const uint8_t*>(OSLockHandle(block));
        char* text = nullptr;
        uint16_t length = 0;
        ASSERT_EQ(TextListEntry(list, 0, 0, &text, &length), 0);
        EXPECT_EQ(std::string(text, length), "a");
        if (between == Between::OthersFreedBeforeTheList) {
            ASSERT_TRUE(HostFreeBlock(others.front()));
            others.erase(others.begin());
        }
        if (between == Between::OthersLocked || between == Between::OthersLockedAndFreed) {
            for (uint32_t other : others) {
                OSLockHandle(other);
                OSUnlockHandle(other);
            }
        }
        if (between == Between::OthersLockedAndFreed) {
            for (uint32_t other : others) {
                ASSERT_TRUE(HostFreeBlock(other));
            }
            others.clear();
        }
        ASSERT_EQ(TextListEntry(list, 0, 1, &text, &length), 0);
        EXPECT_EQ(std::string(text, length), "b");
        EXPECT_EQ(TextListEntry(list, 0, 2, &text, &length), ERR_BAD_VALUE);
        OSUnlockHandle(block);
        ASSERT_TRUE(HostFreeBlock(block));
        for (uint32_t other : others) {
            ASSERT_TRUE(HostFreeBlock(other));
        }
        EXPECT_AUDIT_CLEAN();
    }
}

TEST_F(FastPathTest, IdTablesFedOutOfOrderDuringScansMatchASet) {
    // Inserts in rising runs and out of order, with scan steps (and restarts) among them,
    // against a std::set and the scan's own rule: the next ID after the last one yielded.
    std::minstd_rand random(7);
    uint32_t table = 0;
    ASSERT_EQ(IdTableCreate(4, &table), 0);
    std::set<uint32_t> model;
    bool started = false;
    uint32_t last = 0;
    uint32_t rising = 100;
    for (int step = 0; step < 4000; ++step) {
        auto what = static_cast<unsigned>(random() % 10);
        if (what < 6) {
            uint32_t id = what < 3 ? (rising += static_cast<uint32_t>(1 + random() % 3)) : static_cast<uint32_t>(random() % 400);
            int32_t inserted = -1;
            ASSERT_EQ(IdTableInsert(table, id, &inserted), 0);
            EXPECT_EQ(inserted, model.insert(id).second ? 1 : 0) << "step " << step;
        } else {
            bool first = what == 9;
            auto next = (first || !started) ? model.begin() : model.upper_bound(last);
            uint32_t id = 0;
            int32_t yielded = IdTableScan(table, first ? 1 : 0, &id);
            if (first) {
                started = false;
            }
            ASSERT_EQ(yielded != 0, next != model.end()) << "step " << step;
            if (yielded != 0) {
                EXPECT_EQ(id, *next) << "step " << step;
                started = true;
                last = id;
            }
        }
    }
    EXPECT_EQ(IdTableDestroy(table), 0);
}

TEST_F(FastPathTest, FaultsArmedAfterEarlierOnesHavePassedStillFire) {
    uint32_t block = HostAllocText("x");
    FailCall(ORDINAL_OSLockHandle, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(OSLockHandle(block), nullptr);
    OSUnlockHandle(block);
    EXPECT_NE(OSLockHandle(block), nullptr);  // the fault is past: the fast path again
    OSUnlockHandle(block);
    FailCall(ORDINAL_OSLockHandle, 2, ERR_INJECTED_FAULT);
    EXPECT_NE(OSLockHandle(block), nullptr);
    OSUnlockHandle(block);
    EXPECT_EQ(OSLockHandle(block), nullptr);
    OSUnlockHandle(block);
    EXPECT_EQ(CallCount(ORDINAL_OSLockHandle), 4u);
    EXPECT_EQ(CallCount(ORDINAL_OSUnlockHandle), 4u);
    StartTrace();
    OSLockHandle(block);
    OSUnlockHandle(block);
    StopTrace();
    EXPECT_EQ(Trace().size(), 2u);
    EXPECT_EQ(CallCount(ORDINAL_OSLockHandle), 5u);
    EXPECT_AUDIT_CLEAN();
}

// Starts a computation on the compiled bytes in block and evaluates it; the result's value.
Status StartAndEvaluate(uint32_t block, uint32_t note, std::vector<uint8_t>& result) {
    Status status = support::EvaluateCompiled(OSLockHandle(block), note, [&](const uint8_t* bytes, uint32_t length) {
        result.assign(bytes, bytes + length);
        return Status{0};
    });
    OSUnlockHandle(block);
    return status;
}

TEST_F(FastPathTest, ADecodedFormulaServesOnlyTheSameBytes) {
    uint32_t database = CreateDatabase("formulas");
    ASSERT_TRUE(AddNote(database, 8));
    uint32_t note = 0;
    ASSERT_EQ(NoteOpen(database, 8, 0, &note), 0);
    std::vector<uint8_t> three = CompileFormulaBytes("1 + 2");
    std::vector<uint8_t> six = CompileFormulaBytes("1 + 5");
    ASSERT_EQ(three.size(), six.size());
    uint32_t block = HostAllocBlock(three.data(), three.size(), "compiled formula");
    std::vector<uint8_t> result;
    ASSERT_EQ(StartAndEvaluate(block, note, result), 0);
    std::vector<uint8_t> expected;
    EncodeValue(Value::Number(3), expected);
    EXPECT_EQ(result, expected);
    // The same block, now holding another formula of the same length.
    std::memcpy(OSLockHandle(block), six.data(), six.size());
    OSUnlockHandle(block);
    ASSERT_EQ(StartAndEvaluate(block, note, result), 0);
    EncodeValue(Value::Number(6), expected);
    EXPECT_EQ(result, expected);
    // And damaged: refused, not taken for the formula decoded before.
    static_cast<uint8_t*>(OSLockHandle(block))[six.size() - 3] ^= 0x01;
    OSUnlockHandle(block);
    EXPECT_EQ(StartAndEvaluate(block, note, result), ERR_FORMULA_CORRUPT);
    HostFreeBlock(block);
    EXPECT_EQ(NoteClose(note), 0);
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
