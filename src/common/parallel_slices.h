#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
#include <vector>

// Runs work(first, end) over the indexes [0, count) cut into consecutive slices, one per
// processor but none shorter than `minimumSlice`, each slice on a thread of its own (the
// first on the calling thread), and returns when all are done. `work` must only touch what
// belongs to its slice. An exception from any slice is passed on once all have ended.
template <typename Work>
void ForEachSliceInParallel(std::size_t count, std::size_t minimumSlice, const Work& work) {
    // Too short for two slices: no need to ask for the processors, which reads a system file.
    if (count < 2 * std::max<std::size_t>(minimumSlice, 1)) {
        work(std::size_t{0}, count);
        return;
    }
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slices =
        std::clamp<std::size_t>(count / std::max<std::size_t>(minimumSlice, 1), 1, processors);
    const std::size_t sliceLength = (count + slices - 1) / slices;
    std::vector<std::future<void>> others;
    others.reserve(slices - 1);
    for (std::size_t first = sliceLength; first < count; first += sliceLength) {
        const std::size_t end = std::min(count, first + sliceLength);
        others.push_back(std::async(std::launch::async, [&work, first, end] { work(first, end); }));
    }
    // The futures wait for their threads even when the first slice throws.
    work(std::size_t{0}, std::min(count, sliceLength));
    for (auto& other : others) {
        other.get();
    }
}
