// A stock-taking that scans on until it is killed: stock_count_child PATH. After each scan is
// written to the running count at PATH it says the number of scans written on standard output.

#include "list/stock_count_log.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    StockCountLog log(argv[1], false);
    const char* const scans[] = {"SN-1", "SN-2", "SN-9"};
    for (long written = 1;; ++written) {
        log.Add({StockCountLog::Entry::Scan, scans[written % 3]});
        std::printf("%ld\n", written);
        std::fflush(stdout);
    }
}
