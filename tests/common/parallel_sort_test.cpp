#include "common/parallel_sort.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

// The parallel sort orders as std::sort does, for lists too short for a second thread, lists
// that cut into blocks of unequal length, a block left without a partner in a round of merges,
// and a range inside a longer list, leaving what lies around the range. Items are told apart
// by their first index where their keys are equal, so there is one right order; few distinct
// keys put long runs of equal keys across the cuts of the merges.
TEST(ParallelSort, SortsAsStdSort) {
    std::mt19937 random(7);
    for (const std::size_t count : {0u, 1u, 65535u, 65536u, 100003u, 500000u}) {
        for (const unsigned keys : {3u, 1000u, 4000000000u}) {
            SCOPED_TRACE(testing::Message() << count << " items, " << keys << " keys");
            // Each item is its key and its first index.
            std::vector<std::pair<std::uint32_t, std::uint32_t>> items(count + 10);
            for (std::uint32_t index = 0; index < items.size(); ++index) {
                items[index] = {static_cast<std::uint32_t>(random() % keys), index};
            }
            const auto byKey = [](const auto& a, const auto& b) { return a < b; };
            auto expected = items;
            std::sort(expected.begin() + 5, expected.end() - 5, byKey);
            ParallelSort(items.begin() + 5, items.end() - 5, byKey);
            ASSERT_EQ(items, expected);
        }
    }
}
