// The kernel: memory handles (182 OSLockHandle, 183 OSUnlockHandle, 143 OSFreeHandle), the
// audit, fault injection and the trace; and the call gate's short cut for calls with no fault
// armed, which faults armed after earlier ones have passed must still reach.
#include <cstring>

#include "core_fixture.h"
#include "memory_internal.h"
#include "notes_api.h"
#include "notescore/memory.h"
#include "notescore/status.h"

using namespace notescore;

namespace {

using KernelTest = CoreTest;
using FastPathTest = CoreTest;

// The size passed is strlen plus one, so the terminator is stored too and a test can read the
// locked bytes as a C string. The block belongs to the library, so a test that leaves one alive
// fails the audit.
uint32_t LibraryBlock(const char* text) {
    return detail::AllocBlock(Owner::Library, text, std::strlen(text) + 1, "test block");
}

TEST_F(KernelTest, LockYieldsTheBytesAndUnlockFreePairCleanly) {
    uint32_t block = LibraryBlock("hello");
    auto* bytes = static_cast<char*>(OSLockHandle(block));
    // Fatal rather than EXPECT, because the next line reads through the pointer.
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(bytes, "hello");
    EXPECT_FALSE(LibraryLeftNothing());  // alive and locked
    EXPECT_EQ(OSUnlockHandle(block), 0);
    EXPECT_EQ(OSFreeHandle(block), 0);
    EXPECT_TRUE(LiveObjects().empty());
    EXPECT_AUDIT_CLEAN();
}

// A null pointer from OSLockHandle means the lock failed, so a block of no bytes must still lock
// to some non-null address. It is also made from a null source, which is allowed with size 0.
TEST_F(KernelTest, EmptyBlockStillLocksToAnAddress) {
    uint32_t block = detail::AllocBlock(Owner::Library, nullptr, 0, "empty");
    EXPECT_NE(OSLockHandle(block), nullptr);
    OSUnlockHandle(block);
    OSFreeHandle(block);
    EXPECT_AUDIT_CLEAN();
}

// The host's block is still alive when the audit is checked, so the audit must pass over blocks
// the host owns. Only after that is the block freed.
TEST_F(KernelTest, HostBlocksAreNotTheLibrarysLeftovers) {
    uint32_t block = HostAllocText("title", "column title");
    ASSERT_NE(OSLockHandle(block), nullptr);
    OSUnlockHandle(block);
    EXPECT_AUDIT_CLEAN();
    // Six bytes for a five-letter text: HostAllocText stores the terminator as well.
    EXPECT_EQ(BlockContents(block), (std::vector<uint8_t>{'t', 'i', 't', 'l', 'e', 0}));
    EXPECT_TRUE(HostFreeBlock(block));
    // A second free by the host reports false, since the handle no longer names a live block.
    EXPECT_FALSE(HostFreeBlock(block));
}

// Each kind of misuse is a violation the audit reports.
TEST_F(KernelTest, MisuseIsRecorded) {
    // The action is a plain function pointer, so each lambda captures nothing and makes the blocks
    // it misuses itself.
    struct Case {
        const char* name;
        void (*act)();
        const char* expected;  // part of the violation text
    };
    static const Case cases[] = {
        {"unlock without lock", [] { OSUnlockHandle(LibraryBlock("x")); }, "not locked"},
        {"free while locked",
         [] {
             uint32_t b = LibraryBlock("x");
             OSLockHandle(b);
             OSFreeHandle(b);
         },
         "while it is locked"},
        {"free of a host block", [] { OSFreeHandle(HostAllocText("x")); }, "belongs to the host"},
        {"use after free",
         [] {
             uint32_t b = LibraryBlock("x");
             OSFreeHandle(b);
             OSLockHandle(b);
         },
         "not a live memory block"},
        {"double free",
         [] {
             uint32_t b = LibraryBlock("x");
             OSFreeHandle(b);
             OSFreeHandle(b);
         },
         "not a live memory block"},
        {"unknown handle", [] { OSUnlockHandle(4242); }, "not a live memory block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases leave a block alive or locked, and each records a violation. Starting
        // afresh keeps the count below at exactly one per case.
        ResetCore();
        c.act();
        ASSERT_EQ(Violations().size(), 1u) << AuditReport();
        EXPECT_NE(Violations()[0].find(c.expected), std::string::npos) << Violations()[0];
        // A violation alone makes this false, even where no library block is left over, as after
        // the double free or the unknown handle.
        EXPECT_FALSE(LibraryLeftNothing());
        EXPECT_NE(AuditReport().find(c.expected), std::string::npos);
    }
}

// No block was allocated before the first three calls, so 999 names nothing: a lock can only
// answer null, while unlock and free answer with a status. The last line shows that a live block
// that isn't locked gets a status of its own.
TEST_F(KernelTest, OpsOnDeadHandlesReturnStatuses) {
    EXPECT_EQ(OSLockHandle(999), nullptr);
    EXPECT_EQ(OSUnlockHandle(999), ERR_INVALID_HANDLE);
    EXPECT_EQ(OSFreeHandle(999), ERR_INVALID_HANDLE);
    EXPECT_EQ(OSUnlockHandle(LibraryBlock("x")), ERR_NOT_LOCKED);
}

TEST_F(KernelTest, LeftoverLibraryBlockFailsTheAudit) {
    uint32_t block = LibraryBlock("leak");
    EXPECT_FALSE(LibraryLeftNothing());
    // The report identifies a leftover both by its handle and by the label given when it was
    // allocated.
    EXPECT_NE(AuditReport().find("handle " + std::to_string(block)), std::string::npos);
    EXPECT_NE(AuditReport().find("test block"), std::string::npos);
}

TEST_F(KernelTest, NullLockFailsOnlyTheChosenLockAndItsUnlockIsNoMisuse) {
    uint32_t block = HostAllocText("abc");
    // The 2 counts locks of this block from here on: the first succeeds, the second yields null
    // and the third succeeds again.
    NullLock(block, 2);
    EXPECT_NE(OSLockHandle(block), nullptr);
    EXPECT_EQ(OSUnlockHandle(block), 0);
    EXPECT_EQ(OSLockHandle(block), nullptr);  // the second lock
    EXPECT_EQ(OSUnlockHandle(block), 0);      // pairs with the failed lock
    EXPECT_NE(OSLockHandle(block), nullptr);
    EXPECT_EQ(OSUnlockHandle(block), 0);
    EXPECT_AUDIT_CLEAN();
}

// An injected OSLockHandle (182) failure reads as a lock that yields null, as NullLock does:
// the caller's unlock after it is not a violation.
TEST_F(KernelTest, InjectedLockFailureBehavesLikeANullLock) {
    uint32_t block = HostAllocText("abc");
    // Unlike NullLock, this picks the call by ordinal and not by handle. OSLockHandle returns a
    // pointer, so the caller sees null and not the status given here.
    FailCall(ORDINAL_OSLockHandle, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(OSLockHandle(block), nullptr);
    EXPECT_EQ(OSUnlockHandle(block), 0);
    EXPECT_AUDIT_CLEAN();
}

// An injected failure replaces the call's work, not just its result. The lock count stays at 1 and
// the block stays alive, so the same call made again succeeds and the audit ends clean.
TEST_F(KernelTest, InjectedUnlockAndFreeDoNothing) {
    uint32_t block = LibraryBlock("x");
    ASSERT_NE(OSLockHandle(block), nullptr);
    FailCall(ORDINAL_OSUnlockHandle, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(OSUnlockHandle(block), ERR_INJECTED_FAULT);
    EXPECT_EQ(LiveObjects().at(0).locks, 1);
    EXPECT_EQ(OSUnlockHandle(block), 0);
    FailCall(ORDINAL_OSFreeHandle, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(OSFreeHandle(block), ERR_INJECTED_FAULT);
    EXPECT_EQ(LiveObjects().size(), 1u);
    EXPECT_EQ(OSFreeHandle(block), 0);
    EXPECT_AUDIT_CLEAN();
}

// The position given to FailCall is relative to the moment of arming. One unlock has already
// happened, so position 2 with a length of 2 covers calls 3 and 4, and call 5 goes through.
TEST_F(KernelTest, FailCallCountsFromNowAndCoversConsecutiveCalls) {
    uint32_t block = LibraryBlock("x");
    OSUnlockHandle(block);                           // call 1, before the fault is set (a violation, cleared below)
    FailCall(ORDINAL_OSUnlockHandle, 2, 0x0777, 2);  // calls 3 and 4 of all time
    // Two locks are needed because calls 2 and 5 each really release one, while the failed calls 3
    // and 4 release none.
    ASSERT_NE(OSLockHandle(block), nullptr);
    ASSERT_NE(OSLockHandle(block), nullptr);
    EXPECT_EQ(OSUnlockHandle(block), 0);       // 2
    EXPECT_EQ(OSUnlockHandle(block), 0x0777);  // 3
    EXPECT_EQ(OSUnlockHandle(block), 0x0777);  // 4
    EXPECT_EQ(OSUnlockHandle(block), 0);       // 5
    // Calls that were made to fail are counted along with the rest.
    EXPECT_EQ(CallCount(ORDINAL_OSUnlockHandle), 5u);
    ClearFaults();
    EXPECT_EQ(OSLockHandle(block) != nullptr, true);
    EXPECT_EQ(OSUnlockHandle(block), 0);
}

TEST_F(KernelTest, TraceRecordsOrdinalsAndHandlesWhileOn) {
    uint32_t block = LibraryBlock("x");
    OSLockHandle(block);  // before the trace
    StartTrace();
    OSUnlockHandle(block);
    OSFreeHandle(block);
    StopTrace();
    OSLockHandle(12345);
    auto trace = Trace();
    // Just the unlock and the free fall between StartTrace and StopTrace; the locks before and
    // after leave no entry.
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].ordinal, ORDINAL_OSUnlockHandle);
    EXPECT_EQ(trace[0].handle, block);
    EXPECT_EQ(trace[1].ordinal, ORDINAL_OSFreeHandle);
    // Starting again discards the entries of the earlier trace.
    StartTrace();
    EXPECT_TRUE(Trace().empty());
}

TEST_F(KernelTest, ResetDropsEverything) {
    LibraryBlock("x");
    OSUnlockHandle(777);
    FailCall(ORDINAL_OSLockHandle, 1, ERR_INJECTED_FAULT);
    StartTrace();
    // Gives the trace an entry and the lock's call count a value above zero, so that the checks
    // after the reset have something to find gone.
    OSLockHandle(1);
    ResetCore();
    EXPECT_TRUE(LiveObjects().empty());
    EXPECT_TRUE(Violations().empty());
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(CallCount(ORDINAL_OSLockHandle), 0u);
    uint32_t fresh = LibraryBlock("y");
    EXPECT_EQ(fresh, 1u);                     // handles start over
    EXPECT_NE(OSLockHandle(fresh), nullptr);  // the fault is gone
    OSUnlockHandle(fresh);
    OSFreeHandle(fresh);
    EXPECT_AUDIT_CLEAN();
}

TEST_F(KernelTest, HandlesAreUniqueAcrossKindsAndLiveObjectsKeepCreationOrder) {
    uint32_t a = LibraryBlock("a");
    uint32_t b = HostAllocText("b", "second");
    uint32_t c = LibraryBlock("c");
    // Freeing the middle block leaves a gap in the sequence, and the list must still give a before
    // c.
    EXPECT_TRUE(HostFreeBlock(b));
    auto live = LiveObjects();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].handle, a);
    EXPECT_EQ(live[1].handle, c);
    EXPECT_EQ(live[1].owner, Owner::Library);
    EXPECT_NE(a, c);
}

TEST_F(KernelTest, StatusesHaveNamesAndTexts) {
    EXPECT_STREQ(StatusName(ERR_NOTE_NOT_FOUND), "ERR_NOTE_NOT_FOUND");
    EXPECT_NE(StatusText(ERR_ITEM_NOT_FOUND), nullptr);
    EXPECT_EQ(StatusName(0x3FFE), nullptr);
// The included list expands this once per status. The low 14 bits must not all be zero (0x4000
// would fail), and values from 13184 to 13199 are refused. The name is streamed so that a failure
// tells which entry broke the rule.
#define CORE_STATUS(name, value, text)     \
    EXPECT_NE((value)&0x3FFF, 0) << #name; \
    EXPECT_TRUE((value) < 13184 || (value) > 13199) << #name;
#include "notescore/status_codes.inc"
#undef CORE_STATUS
}

TEST_F(FastPathTest, FaultsArmedAfterEarlierOnesHavePassedStillFire) {
    uint32_t block = HostAllocText("x");
    FailCall(ORDINAL_OSLockHandle, 1, ERR_INJECTED_FAULT);
    EXPECT_EQ(OSLockHandle(block), nullptr);
    OSUnlockHandle(block);
    EXPECT_NE(OSLockHandle(block), nullptr);  // the fault is past: the fast path again
    OSUnlockHandle(block);
    // Two locks have been made by now, so position 2 from here is the fourth lock overall: the
    // third passes and the fourth yields null.
    FailCall(ORDINAL_OSLockHandle, 2, ERR_INJECTED_FAULT);
    EXPECT_NE(OSLockHandle(block), nullptr);
    OSUnlockHandle(block);
    EXPECT_EQ(OSLockHandle(block), nullptr);
    OSUnlockHandle(block);
    // Calls that pass with no fault pending must be counted just like the failed ones: two of the
    // four locks succeeded and two were injected failures, each followed by an unlock.
    EXPECT_EQ(CallCount(ORDINAL_OSLockHandle), 4u);
    EXPECT_EQ(CallCount(ORDINAL_OSUnlockHandle), 4u);
    // With both faults spent, tracing must still record the lock and the unlock, and the lock must
    // still raise the count to 5.
    StartTrace();
    OSLockHandle(block);
    OSUnlockHandle(block);
    StopTrace();
    EXPECT_EQ(Trace().size(), 2u);
    EXPECT_EQ(CallCount(ORDINAL_OSLockHandle), 5u);
    EXPECT_AUDIT_CLEAN();
}

}  // namespace
