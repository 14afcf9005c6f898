#pragma once

#include "common/fill_later_vector.h"
#include "common/parallel_slices.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

// Sorts [begin, end) by `less` on up to one thread per processor, a sample sort: a sorted
// sample of the items gives one bucket per thread, bounded by items of the sample; the items
// are counted into the buckets and moved into a buffer as long as they are, bucket after
// bucket, each thread taking a block of them; then each bucket is sorted on its own thread and
// moved back. So the threads meet three times, however many items there are. Like std::sort
// it is not stable: equal items may come in any order, so a stable order needs a `less` that
// tells every two items apart (with many equal items one bucket takes them all, which is
// right but slower). `less` must be a strict weak order that may be called from several
// threads at once.
template <typename Iterator, typename Less>
void ParallelSort(Iterator begin, Iterator end, Less less) {
    using T = typename std::iterator_traits<Iterator>::value_type;
    // Below this many items a bucket is quicker sorted on one thread than the others take to
    // start.
    constexpr std::size_t kBucketItems = 32768;
    // How many sample items each bucket bound is chosen from.
    constexpr std::size_t kSamplesPerBucket = 64;
    const auto count = static_cast<std::size_t>(end - begin);
    const std::size_t buckets = std::min(SliceThreadCount(), count / kBucketItems);
    if (buckets < 2) {
        std::sort(begin, end, less);
        return;
    }
    T* const items = &*begin;
    std::vector<T> bounds;
    bounds.reserve(buckets * kSamplesPerBucket);
    for (std::size_t sample = 0; sample < buckets * kSamplesPerBucket; ++sample) {
        bounds.push_back(items[count * sample / (buckets * kSamplesPerBucket)]);
    }
    std::sort(bounds.begin(), bounds.end(), less);
    // Bucket b holds the items from bounds[b - 1] (included) up to bounds[b].
    for (std::size_t bucket = 1; bucket < buckets; ++bucket) {
        bounds[bucket - 1] = bounds[bucket * kSamplesPerBucket];
    }
    bounds.resize(buckets - 1);
    const auto bucketOf = [&](const T& item) {
        return static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), item, less) -
                                        bounds.begin());
    };
    // The items are cut into as many blocks as buckets; places[block * buckets + bucket] is
    // first how many items of the block go into the bucket, then where the next one goes.
    const std::size_t blocks = buckets;
    const auto blockFirst = [&](std::size_t block) { return count * block / blocks; };
    std::vector<std::size_t> places(blocks * buckets, 0);
    const auto eachBlock = [&](const auto& work) {
        ForEachSliceInParallel(blocks, 1, [&](std::size_t first, std::size_t last) {
            for (std::size_t block = first; block < last; ++block) {
                work(block, blockFirst(block), blockFirst(block + 1));
            }
        });
    };
    eachBlock([&](std::size_t block, std::size_t first, std::size_t last) {
        for (std::size_t at = first; at < last; ++at) {
            ++places[block * buckets + bucketOf(items[at])];
        }
    });
    // Bucket b's items lie in the buffer from bucketFirst[b] on, each block's after the
    // blocks' before it.
    std::vector<std::size_t> bucketFirst(buckets + 1, 0);
    std::size_t place = 0;
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        bucketFirst[bucket] = place;
        for (std::size_t block = 0; block < blocks; ++block) {
            const std::size_t inBlock = places[block * buckets + bucket];
            places[block * buckets + bucket] = place;
            place += inBlock;
        }
    }
    bucketFirst[buckets] = count;
    FillLaterVector<T> buffer(count);
    eachBlock([&](std::size_t block, std::size_t first, std::size_t last) {
        for (std::size_t at = first; at < last; ++at) {
            buffer[places[block * buckets + bucketOf(items[at])]++] = items[at];
        }
    });
    ForEachSliceInParallel(buckets, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t bucket = first; bucket < last; ++bucket) {
            const auto from = buffer.begin() + static_cast<std::ptrdiff_t>(bucketFirst[bucket]);
            const auto to = buffer.begin() + static_cast<std::ptrdiff_t>(bucketFirst[bucket + 1]);
            std::sort(from, to, less);
            std::copy(from, to, items + bucketFirst[bucket]);
        }
    });
}
