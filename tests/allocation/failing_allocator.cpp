#include "failing_allocator.h"

#include <execinfo.h>
#include <unistd.h>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloctest {
namespace {

std::atomic<unsigned long> g_countdown{0};  // 0: nothing armed; 1: the next allocation fails
std::atomic<bool> g_fired{false};
std::atomic<long> g_live{0};

bool ShouldFail() {
    unsigned long left = g_countdown.load();
    while (left != 0) {
        if (g_countdown.compare_exchange_weak(left, left - 1)) {
            if (left == 1) {
                g_fired = true;
                if (std::getenv("ALLOC_BT")) { void* f[40]; int n = backtrace(f, 40); backtrace_symbols_fd(f, n, 1); write(1, "----\n", 5); }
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
    if (size == 0) {
        size = 1;
    }
    void* block = nullptr;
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

void FailAllocation(unsigned long nth) {
    g_fired = false;
    g_countdown = nth == 0 ? 1 : nth;
}

bool Disarm() {
    g_countdown = 0;
    return g_fired.exchange(false);
}

long LiveBlocks() {
    return g_live.load();
}

}  // namespace alloctest

using alloctest::Give;
using alloctest::Take;
using alloctest::TakeOrThrow;
constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t size) { return TakeOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return TakeOrThrow(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t align) { return TakeOrThrow(size, static_cast<std::size_t>(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return TakeOrThrow(size, static_cast<std::size_t>(align)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Take(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Take(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return Take(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return Take(size, static_cast<std::size_t>(align));
}
void operator delete(void* block) noexcept { Give(block); }
void operator delete[](void* block) noexcept { Give(block); }
void operator delete(void* block, std::size_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t) noexcept { Give(block); }
void operator delete(void* block, std::align_val_t) noexcept { Give(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Give(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Give(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Give(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Give(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Give(block); }
