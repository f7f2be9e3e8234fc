// Item text's short cuts give what the long way gives: whole numbers of items read as the
// general format writes them, and the text-list cursor (which keeps the list's block from one
// entry to the next) on a block whose buffer a new block reuses and on a list read on while
// other blocks come and go.
#include <string>
#include <vector>

#include "core_fixture.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/memory.h"
#include "notescore/status.h"
#include "notescore/timedate.h"
#include "notescore/value.h"

using namespace notescore;

namespace {

using FastPathTest = CoreTest;

TEST_F(FastPathTest, ItemNumbersReadAsTheGeneralFormatWritesThem) {
    const double numbers[] = {0,
                              -0.0,
                              1,
                              -1,
                              7,
                              10,
                              100,
                              1000,
                              123456789,
                              -987654321,
                              999999999999999,
                              -999999999999999,
                              1e15,
                              -1e15,
                              1e16,
                              0.5,
                              -2.25,
                              1234.75,
                              1e-7,
                              4503599627370497.0};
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
    for (Between between :
         {Between::Nothing, Between::OthersLocked, Between::OthersLockedAndFreed, Between::OthersFreedBeforeTheList}) {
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

}  // namespace
