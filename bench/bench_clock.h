#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

// Seconds taken by one run of `work`.
template <typename Work> double SecondsFor(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shortest of `runs` runs of `work(run)`: quick operations are run a few times, so that
// one run slowed by the rest of the machine does not decide the result.
template <typename Work> double BestSecondsOf(int runs, Work&& work) {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const double seconds = SecondsFor([&] { work(run); });
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// The resident memory of this process in bytes.
inline std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    std::int64_t resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}
