// The benchmark's one clock: seconds, monotonic.
#pragma once

#include <time.h>

namespace bench {

inline double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace bench
