// 393 OSGetMessageRoutine hands out the bound message routine; 707 OSLoadString maps module
// tokens back to modules.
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

// Global because Show is called through a plain function pointer, with no argument to carry a
// test's own list.
std::vector<std::string> shown;

void NOTESAPI Show(const char* text, uint32_t) {
    shown.emplace_back(text);
}

TEST_F(OsTest, MessageRoutineOnlyForCode3) {
    EXPECT_EQ(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE), nullptr);  // none bound
    BindMessageRoutine(&Show);
    void* routine = OSGetMessageRoutine(MESSAGE_ROUTINE_CODE);
    ASSERT_EQ(routine, reinterpret_cast<void*>(&Show));
    shown.clear();
    // The routine comes back as void*, so it must be cast to its real type before the call.
    reinterpret_cast<MessageRoutineFn>(routine)("hello", 0);
    EXPECT_EQ(shown, std::vector<std::string>{"hello"});
    for (int code : {0, 1, 2, 4, 0xFFFF}) {
        EXPECT_EQ(OSGetMessageRoutine(static_cast<uint16_t>(code)), nullptr) << code;
    }
    // The fault hits one call only: the next lookup gives null and the one after it finds the
    // routine, still bound.
    FailCall(ORDINAL_OSGetMessageRoutine, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE), nullptr);
    EXPECT_NE(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE), nullptr);
    // A reset drops the binding too, so the last lookup gives null as the first one did.
    ResetCore();
    EXPECT_EQ(OSGetMessageRoutine(MESSAGE_ROUTINE_CODE), nullptr);
}

TEST_F(OsTest, ModuleTokensAreStable32BitAndMapBack) {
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
    // These lookups of unknown tokens run only where a pointer is wider than the 32-bit token.
    if (sizeof(void*) > 4) {
        EXPECT_EQ(ModuleFromToken(ta + tb + 1), nullptr);
        ResetCore();
        // A reset forgets the tokens handed out: ta mapped to &a above and now maps to nothing.
        EXPECT_EQ(ModuleFromToken(ta), nullptr);
    }
}

TEST_F(OsTest, LoadStringOfAnUnknownModuleIsEmpty) {
    char buffer[8];
    // With the buffer full of 'x', an empty string afterwards proves that the call wrote the
    // terminator. The 7 passed as the limit leaves the eighth byte for it.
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
    // Here the token is known, so this covers the failing call: it too must return 0 and leave an
    // empty string.
    FailCall(ORDINAL_OSLoadString, 1, ERR_INJECTED_FAULT);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(OSLoadString(token, 13184, buffer, 7), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(OSLoadString(token, 13184, nullptr, 7), 0);
    EXPECT_AUDIT_CLEAN();
}

}  // namespace

#if !defined(_WIN32)
#include <dlfcn.h>
#include <unistd.h>

namespace {

// The filter's module, loaded from beside this program as a host loads it.
void* FilterModule() {
    char self[4096] = {};
    // readlink adds no terminator, so the path is built from the length n.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return nullptr;
    }
    std::string path(self, static_cast<std::size_t>(n));
    // Keeps everything up to the last slash: "/build/os_test" becomes "/build/tabulor.so".
    path = path.substr(0, path.rfind('/') + 1) + "tabulor.so";
    // RTLD_NOW resolves the functions at load, so a missing one gives null here, which the caller
    // asserts on, instead of failing at a later call.
    return dlopen(path.c_str(), RTLD_NOW);
}

TEST_F(OsTest, LoadStringReadsTheModulesStringTableWithinMax) {
    if (dlsym(RTLD_DEFAULT, "LoadStringA") == nullptr) {
        GTEST_SKIP() << "this build has no Win32 layer to read string tables";
    }
    void* module = FilterModule();
    ASSERT_NE(module, nullptr);
    uint32_t token = ModuleToken(module);
    const std::string full = "Unable to open ASCII output file.";
    struct Case {
        uint16_t number;
        uint16_t max;
        std::string expected;
    };
    // max counts characters without the terminator: the full text has 33, so a max of 33 still
    // returns it whole, while 6 cuts it to "Unable".
    const Case cases[] = {
        {13184, 255, full}, {13184, static_cast<uint16_t>(full.size()), full}, {13184, 6, "Unable"}, {13184, 0, ""},
        {13999, 255, ""},  // no such string
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " max " + std::to_string(c.max));
        // One byte more than max, for the terminator; with max 0 the buffer is that single byte.
        std::string buffer(static_cast<std::size_t>(c.max) + 1, 'x');
        uint16_t length = OSLoadString(token, c.number, buffer.data(), c.max);
        EXPECT_EQ(length, c.expected.size());
        // c_str() reads up to the first null, so a terminator missing or misplaced would let the
        // 'x' filling show in the comparison.
        EXPECT_EQ(std::string(buffer.c_str()), c.expected);
    }
    dlclose(module);
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
#endif
