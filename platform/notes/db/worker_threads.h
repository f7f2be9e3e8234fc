// Internal: a few threads for one job, on the system's own threads (the Windows build's
// runtime has no std::thread).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace notescore::detail {

// The processors this process may run on, at least 1.
unsigned ProcessorCount();

// Threads that run work(i) for every i in [0, count), each on a thread of its own, while the
// starting thread goes on; Wait returns when all have returned. A share whose thread cannot
// be started is run by Start itself. work must not throw, and must outlive the Wait.
class ThreadGroup {
public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;
    ~ThreadGroup() { Wait(); }

    void Start(std::size_t count, const std::function<void(std::size_t)>& work);
    void Wait();

    struct Share;  // one thread's share, as the system's threads need it

private:
    std::vector<Share*> shares_;
};

}  // namespace notescore::detail
