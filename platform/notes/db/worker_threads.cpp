/*
 * Runs one function for the indexes 0 to count - 1, giving each index a thread of its own and
 * falling back to the calling thread where none can be had. Each platform supplies its own Share,
 * Launch, Join and ProcessorCount, and Start and Wait are written once on top of them. The
 * function is held by pointer, so it must outlive the Wait that follows Start.
 */
#include "worker_threads.h"

#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>

#include <system_error>
#include <thread>
#endif

namespace notescore::detail {

#if defined(_WIN32)

struct ThreadGroup::Share {
    const std::function<void(std::size_t)>* work;
    std::size_t index;
    HANDLE thread = nullptr;
};

namespace {

DWORD WINAPI RunShare(LPVOID parameter) {
    // The thread reads its Share through this pointer, which is why each Share is allocated
    // separately and freed only after Join.
    const auto& share = *static_cast<const ThreadGroup::Share*>(parameter);
    (*share.work)(share.index);
    return 0;
}

bool Launch(ThreadGroup::Share& share) {
    share.thread = CreateThread(nullptr, 0, &RunShare, &share, 0, nullptr);
    return share.thread != nullptr;
}

void Join(ThreadGroup::Share& share) {
    WaitForSingleObject(share.thread, INFINITE);
    CloseHandle(share.thread);
}

}  // namespace

unsigned ProcessorCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    unsigned count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        // Each step clears the lowest set bit, so the loop runs once per usable processor: 1011
        // becomes 1010, 1000, then 0, which counts 3.
        for (; process != 0; process &= process - 1) {
            ++count;
        }
    }
    return count > 0 ? count : 1;
}

#else

struct ThreadGroup::Share {
    const std::function<void(std::size_t)>* work;
    std::size_t index;
    std::thread thread;
};

namespace {

bool Launch(ThreadGroup::Share& share) {
    try {
        share.thread = std::thread(*share.work, share.index);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void Join(ThreadGroup::Share& share) {
    share.thread.join();
}

}  // namespace

unsigned ProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    // May be 0 when the number is unknown, hence the 1 below.
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

#endif

void ThreadGroup::Start(std::size_t count, const std::function<void(std::size_t)>& work) {
    // Room is made before any thread starts, so push_back cannot fail and lose track of a running
    // one.
    shares_.reserve(shares_.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        Share* share = new (std::nothrow) Share{&work, i, {}};
        if (share == nullptr || !Launch(*share)) {
            delete share;
            // Runs to its end before the next index is tried. If index 2 of 4 gets no thread, 0
            // and 1 go on beside it and 3 still tries for its own.
            work(i);
            continue;
        }
        shares_.push_back(share);
    }
}

// With nothing started this does nothing, so it may be called again, and the group can then be
// started anew.
void ThreadGroup::Wait() {
    for (Share* share : shares_) {
        Join(*share);
        delete share;
    }
    shares_.clear();
}

}  // namespace notescore::detail
