#pragma once

#include "common/slice_workers.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>

// Runs work(first, end) over the indexes [0, count) cut into consecutive slices, and returns
// when all are done. Up to one thread per processor takes part (the calling thread and the
// waiting slice workers), no other for fewer than `minimumSlice` indexes; each takes the next
// slice not yet taken until none is left, so a thread that the system holds back for a moment
// leaves its share to the others instead of keeping them all waiting. `work` must only touch what
// belongs to its slice. An exception from any slice is passed on once all threads have ended.
template <typename Work>
void ForEachSliceInParallel(std::size_t count, std::size_t minimumSlice, const Work& work) {
    // Too short for two threads: no other takes part.
    const std::size_t minimum = std::max<std::size_t>(minimumSlice, 1);
    if (count < 2 * minimum) {
        work(std::size_t{0}, count);
        return;
    }
    constexpr std::size_t kSlicesPerThread = 4;
    const std::size_t threads = std::clamp<std::size_t>(count / minimum, 1, SliceThreadCount());
    const std::size_t sliceLength =
        (count + threads * kSlicesPerThread - 1) / (threads * kSlicesPerThread);
    std::atomic<std::size_t> next{0};
    const std::function<void()> takeSlices = [&] {
        for (std::size_t first = next.fetch_add(sliceLength); first < count;
             first = next.fetch_add(sliceLength)) {
            work(first, std::min(count, first + sliceLength));
        }
    };
    // Where the waiting threads are busy, the calling thread does all slices itself.
    if (!RunOnSliceWorkers(threads - 1, takeSlices)) {
        takeSlices();
    }
}
