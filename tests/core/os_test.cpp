// 393 hands out the bound message routine; 707 maps module tokens back to modules.
#include <cstring>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "notes_api.h"
#include "notescore/database.h"
#include "notescore/status.h"

using namespace notescore;

namespace {

using OsTest = CoreTest;

// Checks the calls through which the library reaches its host: fetching the bound message routine,
// turning modules into 32-bit tokens and back, and loading strings by token. This list is filled
// by the routine below and outlives a single test, so a test clears it before calling the routine.
// The last test loads a real module, makes a token for it and reads its string table.
std::vector<std::string> shown;

// Keeps a copy of the text, so the list stays valid whatever becomes of the caller's buffer.
void NOTESAPI Show(const char* text, uint32_t) {
    shown.emplace_back(text);
}

TEST_F(OsTest, MessageRoutineOnlyForCode3) {
    EXPECT_EQ(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE), nullptr);  // none bound
    BindMessageRoutine(&Show);
    void* routine = OSGetMessageRoutine(MESSAGE_ROUTINE_CODE);
    // The routine travels as an untyped pointer and must be cast back to its own function type
    // before the call below.
    ASSERT_EQ(routine, reinterpret_cast<void*>(&Show));
    shown.clear();
    reinterpret_cast<MessageRoutineFn>(routine)("hello", 0);
    EXPECT_EQ(shown, std::vector<std::string>{"hello"});
    // The routine is still bound here, so these nulls come from the code alone.
    for (int code : {0, 1, 2, 4, 0xFFFF}) {
        EXPECT_EQ(OSGetMessageRoutine(static_cast<uint16_t>(code)), nullptr) << code;
    }
    FailCall(ORDINAL_OSGetMessageRoutine, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE), nullptr);
    EXPECT_NE(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE), nullptr);
    // A reset drops the binding, and the same code gives null again.
    ResetCore();
    EXPECT_EQ(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE), nullptr);
}

TEST_F(OsTest, ModuleTokensAreStable32BitAndMapBack) {
    // Two locals stand in for modules: tokens depend only on the address, so nothing has to be
    // loaded.
    int a = 0, b = 0;
    uint32_t ta = ModuleToken(&a);
    uint32_t tb = ModuleToken(&b);
    EXPECT_NE(ta, 0u);
    EXPECT_NE(ta, tb);
    EXPECT_EQ(ModuleToken(&a), ta);
    EXPECT_EQ(ModuleFromToken(ta), &a);
    EXPECT_EQ(ModuleFromToken(tb), &b);
    EXPECT_EQ(ModuleToken(nullptr), 0u);
    EXPECT_EQ(ModuleFromToken(0), nullptr);
    // A wider pointer cannot be its own 32-bit token, so unknown tokens and forgotten ones are
    // checked only on such builds.
    if (sizeof(void*) > 4) {
        EXPECT_EQ(ModuleFromToken(ta + tb + 1), nullptr);
        ResetCore();
        EXPECT_EQ(ModuleFromToken(ta), nullptr);
    }
}

TEST_F(OsTest, LoadStringOfAnUnknownModuleIsEmpty) {
    char buffer[8];
    // The filling holds no NUL, so an empty result proves that one was written. The eighth byte is
    // room for it beyond the max of 7.
    std::memset(buffer, 'x', sizeof buffer);
    if (sizeof(void*) > 4) {
        EXPECT_EQ(OSLoadString(0x7777, 13184, buffer, 7), 0);
        EXPECT_STREQ(buffer, "");
    }
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(OSLoadString(0, 13184, buffer, 7), 0);
    EXPECT_STREQ(buffer, "");
    int module = 0;
    uint32_t token = ModuleToken(&module);
    FailCall(ORDINAL_OSLoadString, 1, ERR_INJECTED_FAULT);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(OSLoadString(token, 13184, buffer, 7), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(OSLoadString(token, 13184, nullptr, 7), 0);
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
