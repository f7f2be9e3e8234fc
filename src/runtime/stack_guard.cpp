/* The stack protector's guard and the routine a failed check calls, kept inside the DLL so
 * that the protector brings in no runtime DLL of its own. The compiler's checks
 * (-fstack-protector-strong) copy __stack_chk_guard into each protected frame and call
 * __stack_chk_fail when the copy has changed by the time the function returns.
 *
 * This file is compiled without the protector: it changes the guard, which no protected
 * frame may see change under it. The guard is seeded by a constructor, which the C runtime's
 * start-up runs when the DLL is loaded, after relocation and before DllMain and before any
 * code of the filter; DllMain only stores the instance. */
#define _CRT_RAND_S
#include <stdint.h>
#include <stdlib.h>
#include <windows.h>

namespace {

/* What Windows reports for a process ended by a failed stack check. */
const UINT kStackBufferOverrun = 0xC0000409u;
/* Windows' code for that failure when the processor's fast-fail interrupt ends the process. */
const unsigned kFastFailStackCookieCheck = 2;
const DWORD kFastFailFeature = 23; /* PF_FASTFAIL_AVAILABLE */

/* The start value, replaced before any protected function runs; a zero byte in it stops a
 * string copy running over it in the meantime. */
const uintptr_t kUnseededGuard = 0x00E10AFFu;

uintptr_t Seed() {
    unsigned int random = 0;
    if (rand_s(&random) == 0 && random != 0 && random != kUnseededGuard) {
        return random;
    }
    /* Without the C runtime's generator: what differs between processes and loads. */
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uintptr_t mixed = static_cast<uintptr_t>(counter.LowPart) ^ static_cast<uintptr_t>(counter.HighPart);
    mixed ^= static_cast<uintptr_t>(GetCurrentProcessId()) << 16;
    mixed ^= static_cast<uintptr_t>(GetCurrentThreadId());
    mixed ^= static_cast<uintptr_t>(GetTickCount()) << 8;
    mixed ^= reinterpret_cast<uintptr_t>(&counter);
    return mixed != 0 && mixed != kUnseededGuard ? mixed : kUnseededGuard ^ 0x5A5A5A5Au;
}

}  // namespace

extern "C" {

uintptr_t __stack_chk_guard = kUnseededGuard;

[[noreturn]] void __stack_chk_fail(void) {
    /* The stack of the caller is not to be trusted: end the process at once, as Windows
     * ends one whose stack cookie failed, so that its crash report names the cause. */
    if (IsProcessorFeaturePresent(kFastFailFeature)) {
        __asm__ volatile("int $0x29" : : "c"(kFastFailStackCookieCheck) : "memory");
    }
    TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
    __builtin_unreachable();
}
}

/* Priority 101, the first a program may use: before every other constructor. */
__attribute__((constructor(101))) static void SeedStackGuard() {
    __stack_chk_guard = Seed();
}
