#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

// Seconds taken by one run of `work`.
template <typename Work> double SecondsFor(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Quick operations run this many times, ours and their floors alike, so that one run slowed
// by the rest of the machine does not decide the result; the best run counts.
constexpr int kQuickRuns = 5;

// The least of the seconds that run(0) to run(runs - 1) return.
template <typename Run> double BestOf(int runs, Run&& run) {
    double best = run(0);
    for (int index = 1; index < runs; ++index) {
        best = std::min(best, run(index));
    }
    return best;
}

// The shortest of `runs` runs of `work(run)`.
template <typename Work> double BestSecondsOf(int runs, Work&& work) {
    return BestOf(runs, [&](int run) { return SecondsFor([&] { work(run); }); });
}
