#include "common/parallel_slices.h"

#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

// Every index is worked on exactly once, in slices that lie within the count, whether the
// count is below the minimum for two threads, just at it or far above it.
TEST(ParallelSlices, WorksOnEveryIndexExactlyOnce) {
    for (const std::size_t count : {0u, 1u, 99u, 200u, 201u, 100000u}) {
        std::vector<int> visits(count, 0);
        std::mutex lock;
        std::vector<std::pair<std::size_t, std::size_t>> slices;
        ForEachSliceInParallel(count, 100, [&](std::size_t first, std::size_t end) {
            for (std::size_t index = first; index < end; ++index) {
                ++visits[index];
            }
            const std::lock_guard<std::mutex> guard(lock);
            slices.emplace_back(first, end);
        });
        for (std::size_t index = 0; index < count; ++index) {
            ASSERT_EQ(visits[index], 1) << "index " << index << " of " << count;
        }
        for (const auto& [first, end] : slices) {
            // An empty list is one empty slice.
            EXPECT_TRUE(first < end || count == 0) << first << ".." << end << " of " << count;
            EXPECT_LE(end, count);
        }
    }
}

// A slice that throws on another thread stops nothing else from ending; the exception comes
// out of the call once every thread has.
TEST(ParallelSlices, PassesOnAnExceptionFromAnySliceAfterAllEnded) {
    std::vector<int> visits(100000, 0);
    EXPECT_THROW(ForEachSliceInParallel(visits.size(), 100,
                                        [&](std::size_t first, std::size_t end) {
                                            for (std::size_t i = first; i < end; ++i) {
                                                ++visits[i];
                                            }
                                            if (first > 0 && end == visits.size()) {
                                                throw std::runtime_error("last slice");
                                            }
                                        }),
                 std::runtime_error);
    for (const int visited : visits) {
        ASSERT_LE(visited, 1);
    }
}
