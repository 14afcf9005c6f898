#pragma once

#include "common/parallel_slices.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <thread>
#include <vector>

namespace parallel_sort_detail {

// Below this many elements a piece of the work is quicker done on one thread than the others
// take to start.
constexpr std::size_t kPieceElements = 32768;

// Where the merge of a[0, sizeA) and b[0, sizeB) has taken `taken` elements: how many came
// from `a`. On ties the elements of `a` come first, as std::merge takes them.
template <typename T, typename Less>
std::size_t MergeSplit(const T* a, std::size_t sizeA, const T* b, std::size_t sizeB,
                       std::size_t taken, const Less& less) {
    std::size_t low = taken > sizeB ? taken - sizeB : 0;
    std::size_t high = std::min(taken, sizeA);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (!less(b[taken - middle - 1], a[middle])) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

} // namespace parallel_sort_detail

// Sorts [begin, end) by `less` on up to one thread per processor: the items are cut into one
// block per thread, the blocks sorted each on its own thread in place, and then merged in pairs
// through a buffer as long as the items, every merge cut into pieces that threads take on their
// own. Like std::sort it is not stable: equal items may come in any order, so a stable order
// needs a `less` that tells every two items apart. `less` must be a strict weak order that
// may be called from several threads at once.
template <typename Iterator, typename Less>
void ParallelSort(Iterator begin, Iterator end, Less less) {
    using parallel_sort_detail::kPieceElements;
    using T = typename std::iterator_traits<Iterator>::value_type;
    const auto count = static_cast<std::size_t>(end - begin);
    static const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t blocks = std::min(processors, count / kPieceElements);
    if (blocks < 2) {
        std::sort(begin, end, less);
        return;
    }
    const auto at = [](auto base, std::size_t index) {
        return base + static_cast<std::ptrdiff_t>(index);
    };
    // Block b holds [bounds[b], bounds[b + 1]).
    std::vector<std::size_t> bounds(blocks + 1);
    for (std::size_t block = 0; block <= blocks; ++block) {
        bounds[block] = count * block / blocks;
    }
    ForEachSliceInParallel(blocks, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t block = first; block < last; ++block) {
            std::sort(at(begin, bounds[block]), at(begin, bounds[block + 1]), less);
        }
    });
    std::vector<T> buffer(count);
    T* const items = &*begin;
    T* from = items;
    T* to = buffer.data();
    // One piece of a merge: out[OutFirst, ...) gets [AFirst, AEnd) merged with [BFirst, BEnd).
    struct Piece {
        std::size_t AFirst, AEnd, BFirst, BEnd, OutFirst;
    };
    std::vector<Piece> pieces;
    while (bounds.size() > 2) {
        pieces.clear();
        std::vector<std::size_t> merged;
        for (std::size_t block = 0; block + 1 < bounds.size(); block += 2) {
            merged.push_back(bounds[block]);
            if (block + 2 >= bounds.size()) {
                // A block without a partner is copied as one piece.
                pieces.push_back({bounds[block], bounds[block + 1], 0, 0, bounds[block]});
                continue;
            }
            const T* a = from + bounds[block];
            const T* b = from + bounds[block + 1];
            const std::size_t sizeA = bounds[block + 1] - bounds[block];
            const std::size_t sizeB = bounds[block + 2] - bounds[block + 1];
            const std::size_t total = sizeA + sizeB;
            const std::size_t cuts = std::max<std::size_t>(1, total / kPieceElements);
            std::size_t takenA = 0;
            for (std::size_t cut = 1; cut <= cuts; ++cut) {
                const std::size_t taken = total * cut / cuts;
                const std::size_t untilA =
                    cut == cuts ? sizeA
                                : parallel_sort_detail::MergeSplit(a, sizeA, b, sizeB, taken, less);
                const std::size_t before = total * (cut - 1) / cuts;
                pieces.push_back({bounds[block] + takenA, bounds[block] + untilA,
                                  bounds[block + 1] + (before - takenA),
                                  bounds[block + 1] + (taken - untilA), bounds[block] + before});
                takenA = untilA;
            }
        }
        merged.push_back(count);
        ForEachSliceInParallel(pieces.size(), 1, [&](std::size_t first, std::size_t last) {
            for (std::size_t piece = first; piece < last; ++piece) {
                const Piece& p = pieces[piece];
                std::merge(from + p.AFirst, from + p.AEnd, from + p.BFirst, from + p.BEnd,
                           to + p.OutFirst, less);
            }
        });
        std::swap(from, to);
        bounds.swap(merged);
    }
    if (from != items) {
        ForEachSliceInParallel(count, kPieceElements, [&](std::size_t first, std::size_t last) {
            std::copy(from + first, from + last, items + first);
        });
    }
}
