#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

// The resident memory of this process in bytes.
inline std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    std::int64_t resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The most resident memory this process has had (VmHWM) in bytes, since it started or since
// the last ResetPeakResident.
inline std::int64_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    return 0;
}

// Starts the peak again from the present resident memory. False where the kernel does not
// allow it; the peak then counts from the start of the process.
inline bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}
