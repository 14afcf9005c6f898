#include "common/parallel_slices.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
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

namespace {

// Counts how often each index of `visits` is worked on, sharing the work out.
void VisitAll(std::vector<std::atomic<int>>& visits, std::size_t minimumSlice) {
    ForEachSliceInParallel(visits.size(), minimumSlice, [&](std::size_t first, std::size_t end) {
        for (std::size_t index = first; index < end; ++index) {
            ++visits[index];
        }
    });
}

bool EachVisitedOnce(const std::vector<std::atomic<int>>& visits) {
    return std::all_of(visits.begin(), visits.end(), [](const auto& v) { return v == 1; });
}

} // namespace

// The threads that wait for work serve one caller at a time: work shared out from inside a
// slice, from two threads at once, or in a child process forked after they started, is still
// done exactly once and does not wait for threads that cannot come.
TEST(ParallelSlices, WorkFromASliceAnotherThreadOrAForkedChildIsDoneOnce) {
    std::vector<std::vector<std::atomic<int>>> inner(64);
    for (auto& visits : inner) {
        visits = std::vector<std::atomic<int>>(1000);
    }
    ForEachSliceInParallel(inner.size(), 1, [&](std::size_t first, std::size_t end) {
        for (std::size_t slice = first; slice < end; ++slice) {
            VisitAll(inner[slice], 10);
        }
    });
    for (const auto& visits : inner) {
        ASSERT_TRUE(EachVisitedOnce(visits));
    }

    std::vector<std::atomic<int>> mine(200000);
    std::vector<std::atomic<int>> theirs(200000);
    for (int round = 0; round < 50; ++round) {
        for (auto* visits : {&mine, &theirs}) {
            for (auto& visit : *visits) {
                visit = 0;
            }
        }
        std::thread other([&] { VisitAll(theirs, 1000); });
        VisitAll(mine, 1000);
        other.join();
        ASSERT_TRUE(EachVisitedOnce(mine)) << "round " << round;
        ASSERT_TRUE(EachVisitedOnce(theirs)) << "round " << round;
    }

    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            std::vector<std::atomic<int>> child(100000);
            VisitAll(child, 100);
            std::_Exit(EachVisitedOnce(child) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
