#pragma once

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

// The resident memory of this process in bytes.
inline std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    std::int64_t resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}
