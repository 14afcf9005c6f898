#include "sort_floor.h"

#include "bench_clock.h"
#include "bench_workers.h"

#include "list/cell_text.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Every record's key, back to back: record i's key is Bytes[Start[i], Start[i + 1]).
struct SortKeys {
    std::string Bytes;
    std::vector<std::size_t> Start;
};

void AppendNumber(std::string& bytes, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63);
    for (int shift = 56; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((bits >> shift) & 0xFF);
    }
}

SortKeys SortKeysOf(const TOrmStockList& records, const std::vector<int>& columns) {
    SortKeys keys;
    keys.Start.reserve(records.size() + 1);
    for (const auto& record : records) {
        keys.Start.push_back(keys.Bytes.size());
        for (std::size_t index = 0; index < columns.size(); ++index) {
            const int column = columns[index];
            if (column == colNotes || IsStoredTextColumn(column)) {
                keys.Bytes += column == colNotes ? FlattenNotes(record.Notes())
                                                 : std::string(StoredText(record, column));
                // Texts hold no zero byte, so a text that ends first sorts first.
                if (index + 1 < columns.size()) {
                    keys.Bytes += '\0';
                }
            } else if (column == colID) {
                AppendNumber(keys.Bytes, record.ID);
            } else if (column == colQuantity) {
                AppendNumber(keys.Bytes, record.Quantity);
            } else {
                keys.Bytes += record.IsActive ? '\1' : '\0';
            }
        }
    }
    keys.Start.push_back(keys.Bytes.size());
    return keys;
}

struct Item {
    const unsigned char* Key;
    std::uint32_t Length;
    std::uint32_t Row;
};

// 0 for a key that ends before `depth`, else its byte there plus one.
constexpr std::size_t kBuckets = 257;
unsigned BucketOf(const Item& item, std::size_t depth) {
    return depth < item.Length ? item.Key[depth] + 1u : 0u;
}

// Key order from `depth` on (the bytes before are equal), ties in row order.
bool Less(const Item& a, const Item& b, std::size_t depth) {
    const std::size_t common = std::min(a.Length, b.Length);
    if (common > depth) {
        const int order = std::memcmp(a.Key + depth, b.Key + depth, common - depth);
        if (order != 0) {
            return order < 0;
        }
    }
    return a.Length != b.Length ? a.Length < b.Length : a.Row < b.Row;
}

// A run whose keys from `depth` on each either run along a lead key for at least a byte or
// end before it (prefixes of it) skips what they share in one step: the keys that end before
// the shared part are taken out to the run's front, in order, and the others go on after it.
// Keys that only end one by one as the text goes on, as notes cut at any length do, then cost
// one step, not one pass per byte.
constexpr std::uint16_t kMostAlong = 0xFFFF;

// How many bytes from `depth` on `item` shares with `lead`, at most kMostAlong.
std::uint16_t Along(const Item& lead, const Item& item, std::size_t depth) {
    const std::size_t most =
        std::min<std::size_t>(std::min(lead.Length, item.Length) - depth, kMostAlong);
    std::size_t same = 0;
    while (same < most && item.Key[depth + same] == lead.Key[depth + same]) {
        ++same;
    }
    return static_cast<std::uint16_t>(same);
}

// Whether `item`, sharing `along` bytes with `lead`, is a shorter prefix of it.
bool EndsAlong(const Item& lead, const Item& item, std::size_t depth, std::uint16_t along) {
    return item.Length - depth == along && item.Length < lead.Length;
}

// The first key of the run that does not end at `depth`.
const Item& LeadOf(const Item* items, const std::uint16_t* buckets) {
    std::size_t at = 0;
    while (buckets[at] == 0) {
        ++at;
    }
    return items[at];
}

// Sorts keys that are all prefixes of one key and stand in row order: by length, stably.
void SortPrefixes(Item* items, std::size_t size) {
    const auto shorter = [](const Item& a, const Item& b) { return a.Length < b.Length; };
    if (!std::is_sorted(items, items + size, shorter)) {
        std::stable_sort(items, items + size, shorter);
    }
}

// Runs this short are sorted by comparisons.
constexpr std::size_t kComparedRun = 48;

// Sorts the run `items` (tied before `depth`) on one thread, stably, using `scratch` and
// `cache` of the run's length.
void SortRun(Item* items, Item* scratch, std::uint16_t* cache, std::size_t size,
             std::size_t depth) {
    while (size >= kComparedRun) {
        std::array<std::size_t, kBuckets> count{};
        for (std::size_t at = 0; at < size; ++at) {
            cache[at] = static_cast<std::uint16_t>(BucketOf(items[at], depth));
            ++count[cache[at]];
        }
        const auto fullest = std::max_element(count.begin() + 1, count.end());
        if (*fullest == 0) {
            return;
        }
        if (count[0] + *fullest == size) {
            const Item lead = LeadOf(items, cache);
            std::size_t shared = lead.Length - depth;
            for (std::size_t at = 0; at < size; ++at) {
                cache[at] = Along(lead, items[at], depth);
                if (!EndsAlong(lead, items[at], depth, cache[at])) {
                    shared = std::min<std::size_t>(shared, cache[at]);
                }
            }
            std::size_t front = 0;
            std::size_t back = 0;
            for (std::size_t at = 0; at < size; ++at) {
                if (EndsAlong(lead, items[at], depth, cache[at]) && cache[at] < shared) {
                    items[front++] = items[at];
                } else {
                    scratch[back++] = items[at];
                }
            }
            std::copy(scratch, scratch + back, items + front);
            SortPrefixes(items, front);
            items += front;
            scratch += front;
            cache += front;
            size -= front;
            depth += shared;
            continue;
        }
        std::array<std::size_t, kBuckets> place{};
        for (std::size_t bucket = 1; bucket < kBuckets; ++bucket) {
            place[bucket] = place[bucket - 1] + count[bucket - 1];
        }
        for (std::size_t at = 0; at < size; ++at) {
            scratch[place[cache[at]]++] = items[at];
        }
        std::copy(scratch, scratch + size, items);
        // Bucket 0 holds keys that ended: equal, already in row order.
        for (std::size_t bucket = 1, start = count[0]; bucket < kBuckets; ++bucket) {
            if (count[bucket] > 1) {
                SortRun(items + start, scratch + start, cache + start, count[bucket], depth + 1);
            }
            start += count[bucket];
        }
        return;
    }
    std::sort(items, items + size,
              [depth](const Item& a, const Item& b) { return Less(a, b, depth); });
}

// A run of rows tied before Depth.
struct Run {
    std::size_t First;
    std::size_t Size;
    std::size_t Depth;
};

// The part of [0, size) that worker `worker` of `workers` takes.
std::pair<std::size_t, std::size_t> Slice(std::size_t size, std::size_t worker,
                                          std::size_t workers) {
    return {size * worker / workers, size * (worker + 1) / workers};
}

// Splits the large runs, a generation at a time, each worker taking its slice of every run of
// the generation in one step, so a step costs one hand-out to the workers however many runs it
// has; then sorts the small runs, one on each thread, the longest first.
class ParallelSort {
public:
    ParallelSort(BenchWorkers& workers, Item* items, Item* scratch, std::uint16_t* cache,
                 std::size_t size)
        : FWorkers(workers), FItems(items), FScratch(scratch), FCache(cache),
          FLargeRun(std::max<std::size_t>(size / (2 * workers.Count()), 32768)) {
        std::vector<Run> large{{0, size, 0}};
        while (!large.empty()) {
            large = Split(large);
        }
        std::sort(FSmall.begin(), FSmall.end(),
                  [](const Run& a, const Run& b) { return a.Size > b.Size; });
        std::atomic<std::size_t> next{0};
        FWorkers.Run([&](std::size_t) {
            for (std::size_t index = next++; index < FSmall.size(); index = next++) {
                const Run& run = FSmall[index];
                SortRun(FItems + run.First, FScratch + run.First, FCache + run.First, run.Size,
                        run.Depth);
            }
        });
    }

private:
    using Counts = std::array<std::size_t, kBuckets>;

    // One pass over each run by its next byte. A run whose keys all end there is done; one
    // whose keys all run along a lead key or end before it takes the prefix step (see Along);
    // the buckets of the others go on as large or small runs. The next generation's large
    // runs.
    std::vector<Run> Split(const std::vector<Run>& runs) {
        const std::size_t workers = FWorkers.Count();
        const std::size_t width = runs.size();
        // counts[worker * width + run]
        std::vector<Counts> counts(workers * width);
        FWorkers.Run([&](std::size_t worker) {
            for (std::size_t index = 0; index < width; ++index) {
                const Run& run = runs[index];
                auto& count = counts[worker * width + index];
                count.fill(0);
                const auto [first, last] = Slice(run.Size, worker, workers);
                for (std::size_t at = run.First + first; at < run.First + last; ++at) {
                    FCache[at] = static_cast<std::uint16_t>(BucketOf(FItems[at], run.Depth));
                    ++count[FCache[at]];
                }
            }
        });
        std::vector<std::size_t> split;
        std::vector<std::size_t> prefixed;
        for (std::size_t index = 0; index < width; ++index) {
            Counts total{};
            for (std::size_t worker = 0; worker < workers; ++worker) {
                for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
                    total[bucket] += counts[worker * width + index][bucket];
                }
            }
            const std::size_t fullest = *std::max_element(total.begin() + 1, total.end());
            if (fullest > 0) {
                (total[0] + fullest == runs[index].Size ? prefixed : split).push_back(index);
            }
        }
        // The prefix step: how far every key runs along the lead, the least of it over the
        // keys that do not end before the lead, and how many of those that end before it
        // each worker takes out.
        std::vector<Item> leads(width);
        std::vector<std::size_t> shared(width);
        std::vector<std::size_t> leastAlong(workers * width);
        std::vector<std::size_t> ending(workers * width);
        for (const std::size_t index : prefixed) {
            leads[index] = LeadOf(FItems + runs[index].First, FCache + runs[index].First);
        }
        const auto takenOut = [&](std::size_t index, std::size_t at) {
            return EndsAlong(leads[index], FItems[at], runs[index].Depth, FCache[at]) &&
                   FCache[at] < shared[index];
        };
        if (!prefixed.empty()) {
            FWorkers.Run([&](std::size_t worker) {
                for (const std::size_t index : prefixed) {
                    const Run& run = runs[index];
                    const Item& lead = leads[index];
                    std::size_t least = lead.Length - run.Depth;
                    const auto [first, last] = Slice(run.Size, worker, workers);
                    for (std::size_t at = run.First + first; at < run.First + last; ++at) {
                        FCache[at] = Along(lead, FItems[at], run.Depth);
                        if (!EndsAlong(lead, FItems[at], run.Depth, FCache[at])) {
                            least = std::min<std::size_t>(least, FCache[at]);
                        }
                    }
                    leastAlong[worker * width + index] = least;
                }
            });
            for (const std::size_t index : prefixed) {
                shared[index] = leads[index].Length - runs[index].Depth;
                for (std::size_t worker = 0; worker < workers; ++worker) {
                    shared[index] = std::min(shared[index], leastAlong[worker * width + index]);
                }
            }
            FWorkers.Run([&](std::size_t worker) {
                for (const std::size_t index : prefixed) {
                    const Run& run = runs[index];
                    const auto [first, last] = Slice(run.Size, worker, workers);
                    std::size_t count = 0;
                    for (std::size_t at = run.First + first; at < run.First + last; ++at) {
                        count += takenOut(index, at) ? 1 : 0;
                    }
                    ending[worker * width + index] = count;
                }
            });
        }
        // Each worker's first place in each bucket of each run, in slice order, which keeps
        // the sort stable: for a run split by a byte, its 257 buckets; for one that takes the
        // prefix step, the keys taken out (bucket 0) and the others (bucket 1).
        std::vector<Counts> places(workers * width);
        std::vector<Counts> bucketStarts(width);
        for (const std::size_t index : split) {
            for (std::size_t bucket = 0, start = runs[index].First; bucket < kBuckets; ++bucket) {
                bucketStarts[index][bucket] = start;
                for (std::size_t worker = 0; worker < workers; ++worker) {
                    places[worker * width + index][bucket] = start;
                    start += counts[worker * width + index][bucket];
                }
            }
        }
        std::vector<std::size_t> moved;
        for (const std::size_t index : prefixed) {
            std::size_t start = runs[index].First;
            for (std::size_t worker = 0; worker < workers; ++worker) {
                places[worker * width + index][0] = start;
                start += ending[worker * width + index];
            }
            bucketStarts[index][1] = start;
            for (std::size_t worker = 0; worker < workers; ++worker) {
                const auto [first, last] = Slice(runs[index].Size, worker, workers);
                places[worker * width + index][1] = start;
                start += last - first - ending[worker * width + index];
            }
            if (bucketStarts[index][1] > runs[index].First) {
                moved.push_back(index);
            }
        }
        FWorkers.Run([&](std::size_t worker) {
            for (const std::size_t index : split) {
                const Run& run = runs[index];
                auto& place = places[worker * width + index];
                const auto [first, last] = Slice(run.Size, worker, workers);
                for (std::size_t at = run.First + first; at < run.First + last; ++at) {
                    FScratch[place[FCache[at]]++] = FItems[at];
                }
            }
            for (const std::size_t index : moved) {
                const Run& run = runs[index];
                auto& place = places[worker * width + index];
                const auto [first, last] = Slice(run.Size, worker, workers);
                for (std::size_t at = run.First + first; at < run.First + last; ++at) {
                    FScratch[place[takenOut(index, at) ? 0 : 1]++] = FItems[at];
                }
            }
        });
        FWorkers.Run([&](std::size_t worker) {
            for (const auto* group : {&split, &moved}) {
                for (const std::size_t index : *group) {
                    const Run& run = runs[index];
                    const auto [first, last] = Slice(run.Size, worker, workers);
                    std::copy(FScratch + run.First + first, FScratch + run.First + last,
                              FItems + run.First + first);
                }
            }
        });
        std::vector<Run> next;
        const auto goOn = [&](std::size_t first, std::size_t size, std::size_t depth) {
            if (size > 1) {
                (size > FLargeRun ? next : FSmall).push_back({first, size, depth});
            }
        };
        for (const std::size_t index : split) {
            const Run& run = runs[index];
            for (std::size_t bucket = 1; bucket < kBuckets; ++bucket) {
                const std::size_t end =
                    bucket + 1 < kBuckets ? bucketStarts[index][bucket + 1] : run.First + run.Size;
                goOn(bucketStarts[index][bucket], end - bucketStarts[index][bucket], run.Depth + 1);
            }
        }
        for (const std::size_t index : prefixed) {
            const Run& run = runs[index];
            const std::size_t rest = bucketStarts[index][1];
            SortPrefixes(FItems + run.First, rest - run.First);
            goOn(rest, run.First + run.Size - rest, run.Depth + shared[index]);
        }
        return next;
    }

    BenchWorkers& FWorkers;
    Item* FItems;
    Item* FScratch;
    std::uint16_t* FCache;
    const std::size_t FLargeRun;
    std::vector<Run> FSmall;
};

} // namespace

double SortFloor(const TOrmStockList& records, const std::vector<int>& columns) {
    const SortKeys keys = SortKeysOf(records, columns);
    const std::size_t size = records.size();
    BenchWorkers workers;
    const std::size_t threads = workers.Count();
    bool ordered = true;
    const double seconds = BestOf(kQuickRuns, [&](int) {
        std::unique_ptr<Item[]> items;
        const double run = SecondsFor([&] {
            items = std::make_unique_for_overwrite<Item[]>(size);
            const auto* bytes = reinterpret_cast<const unsigned char*>(keys.Bytes.data());
            std::atomic<bool> unordered{false};
            workers.Run([&](std::size_t worker) {
                const auto [first, last] = Slice(size, worker, threads);
                for (std::size_t row = first; row < last; ++row) {
                    items[row] = {bytes + keys.Start[row],
                                  static_cast<std::uint32_t>(keys.Start[row + 1] - keys.Start[row]),
                                  static_cast<std::uint32_t>(row)};
                }
                // Rows already in order stay as they are; one out of order ends every check.
                for (std::size_t row = std::max<std::size_t>(first, 1);
                     row < last && !unordered.load(std::memory_order_relaxed); ++row) {
                    const Item before{
                        bytes + keys.Start[row - 1],
                        static_cast<std::uint32_t>(keys.Start[row] - keys.Start[row - 1]),
                        static_cast<std::uint32_t>(row - 1)};
                    if (Less(items[row], before, 0)) {
                        unordered = true;
                    }
                }
            });
            if (unordered) {
                const auto scratch = std::make_unique_for_overwrite<Item[]>(size);
                const auto cache = std::make_unique_for_overwrite<std::uint16_t[]>(size);
                ParallelSort(workers, items.get(), scratch.get(), cache.get(), size);
            }
        });
        // Every row once, in key order.
        std::vector<bool> seen(size, false);
        for (std::size_t row = 0; row < size; ++row) {
            ordered = ordered && !seen[items[row].Row] &&
                      (row == 0 || !Less(items[row], items[row - 1], 0));
            seen[items[row].Row] = true;
        }
        return run;
    });
    if (!ordered) {
        throw std::runtime_error("the sort floor left rows out of order");
    }
    return seconds;
}
