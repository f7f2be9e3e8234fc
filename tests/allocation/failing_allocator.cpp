// The replaced global operators: every allocation of the program passes the countdown, so
// that a sweep can refuse exactly the nth one and count the blocks still live after a run.
#include "failing_allocator.h"

#include <execinfo.h>
#include <unistd.h>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloctest {
namespace {

// Each allocation lowers this by one, and the step from 1 to 0 is the refused one. Armed with 3,
// two allocations succeed, the third fails, and later ones pass because the count rests at 0 until
// it is armed again.
std::atomic<unsigned long> g_countdown{0};  // 0: nothing armed; 1: the next allocation fails
std::atomic<bool> g_fired{false};
// Blocks handed out by Take and not yet returned through Give; refused requests are not counted.
std::atomic<long> g_live{0};

bool ShouldFail() {
    unsigned long left = g_countdown.load();
    while (left != 0) {
        // A failed exchange reloads left, so threads allocating at once each take a different step
        // and only one of them sees the 1.
        if (g_countdown.compare_exchange_weak(left, left - 1)) {
            if (left == 1) {
                g_fired = true;
                // TABULOR_ALLOC_BACKTRACE=1 prints where each failed allocation was asked
                // for, a block ended by "----", to find the one a run survived without telling.
                if (std::getenv("TABULOR_ALLOC_BACKTRACE") != nullptr) {
                    void* frames[40];
                    // The countdown is already 0 here, so an allocation made while tracing is not
                    // refused in its turn.
                    backtrace_symbols_fd(frames, backtrace(frames, 40), STDOUT_FILENO);
                    static const char kEnd[] = "----\n";
                    if (write(STDOUT_FILENO, kEnd, sizeof kEnd - 1) < 0) {
                        // Nothing to do: the trace is an aid, not part of the sweep.
                    }
                }
                return true;
            }
            return false;
        }
    }
    return false;
}

void* Take(std::size_t size, std::size_t align) {
    if (ShouldFail()) {
        return nullptr;
    }
    // malloc(0) may return null, which TakeOrThrow would take for a failure, so an empty request
    // gets one byte.
    if (size == 0) {
        size = 1;
    }
    void* block = nullptr;
    // malloc already aligns for max_align_t; only stricter alignments need posix_memalign, whose
    // blocks free also accepts.
    if (align <= alignof(std::max_align_t)) {
        block = std::malloc(size);
    } else if (posix_memalign(&block, align, size) != 0) {
        block = nullptr;
    }
    if (block != nullptr) {
        ++g_live;
    }
    return block;
}

// Throws at the first null without calling a new-handler, so one refusal reaches the caller as one
// bad_alloc.
void* TakeOrThrow(std::size_t size, std::size_t align) {
    void* block = Take(size, align);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void Give(void* block) {
    if (block != nullptr) {
        --g_live;
        std::free(block);
    }
}

}  // namespace

// The flag is cleared before the countdown is set, so a failure made right after arming is not
// wiped out. An nth of 0 would mean disarmed and is taken as 1.
void FailAllocation(unsigned long nth) {
    g_fired = false;
    g_countdown = nth == 0 ? 1 : nth;
}

// Returns whether the armed failure was made, and clears that answer: a second call in a row
// returns false.
bool Disarm() {
    g_countdown = 0;
    return g_fired.exchange(false);
}

// Useful as a difference between two moments, since blocks from before a run are in the count too.
long LiveBlocks() {
    return g_live.load();
}

}  // namespace alloctest

using alloctest::Give;
using alloctest::Take;
using alloctest::TakeOrThrow;
constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t size) {
    return TakeOrThrow(size, kPlain);
}
void* operator new[](std::size_t size) {
    return TakeOrThrow(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return TakeOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return TakeOrThrow(size, static_cast<std::size_t>(align));
}
// The nothrow forms use up a countdown step like the others, but report the refusal as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return Take(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return Take(size, static_cast<std::size_t>(align));
}
void operator delete(void* block) noexcept {
    Give(block);
}
void operator delete[](void* block) noexcept {
    Give(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Give(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Give(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    Give(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    Give(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    Give(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    Give(block);
}
// The nothrow deletes run when a constructor throws after a nothrow new, so those blocks leave the
// live count too.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Give(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Give(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    Give(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    Give(block);
}
