// Runs the DLL's stack guard (src/runtime/stack_guard.cpp) in a program of its own under the
// same compiler flags, for scripts/wine-tests:
//   stack-guard-probe guard        prints the guard as main finds it, seeded before main ran
//   stack-guard-probe copy TEXT    copies TEXT into a 16-byte buffer on the stack: a longer
//                                  TEXT overruns it, and the process must end with 0xC0000409
#include <stdint.h>
#include <stdio.h>
#include <string.h>

extern "C" uintptr_t __stack_chk_guard;

namespace {

__attribute__((noinline)) int CopyOnStack(const char* text) {
    char buffer[16];
    strcpy(buffer, text);
    return puts(buffer);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "guard") == 0) {
        printf("%08lx\n", static_cast<unsigned long>(__stack_chk_guard));
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "copy") == 0) {
        CopyOnStack(argv[2]);
        return 0;
    }
    fputs("usage: stack-guard-probe guard | copy TEXT\n", stderr);
    return 2;
}
