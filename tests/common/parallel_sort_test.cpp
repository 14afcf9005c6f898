#include "common/parallel_sort.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

// The parallel sort orders as std::sort does, for lists too short for a second thread, lists
// whose buckets come out of unequal length, and a range inside a longer list, leaving what
// lies around the range. Items are told apart by their first index where their keys are equal,
// so there is one right order; few distinct keys put long runs of equal keys across the
// buckets' bounds.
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
            const auto before = [](const auto& a, const auto& b) { return a < b; };
            auto expected = items;
            std::sort(expected.begin() + 5, expected.end() - 5, before);
            ParallelSort(items.begin() + 5, items.end() - 5, before);
            ASSERT_EQ(items, expected);
        }
    }
}

// Items that `less` finds equal may come in any order, but every item comes once and the keys
// are in order, also when most items are equal and one bucket takes them.
TEST(ParallelSort, SortsEqualItemsByTheirKeyAlone) {
    std::mt19937 random(8);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> items(300000);
    for (std::uint32_t index = 0; index < items.size(); ++index) {
        items[index] = {random() % 10 == 0 ? static_cast<std::uint32_t>(random() % 5) : 2u, index};
    }
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    auto sorted = items;
    ParallelSort(sorted.begin(), sorted.end(), byKey);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), byKey));
    std::sort(sorted.begin(), sorted.end());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(sorted, items);
}
