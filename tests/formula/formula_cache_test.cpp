// The decoded-formula table's short cut gives what the long way gives: a decoded formula
// serves only the very same compiled bytes, never another formula of the same length in the
// same block, nor damaged bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core_fixture.h"
#include "formula_cell.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/formula.h"
#include "notescore/memory.h"
#include "notescore/status.h"
#include "notescore/value.h"

using namespace notescore;

namespace {

using FastPathTest = CoreTest;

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
