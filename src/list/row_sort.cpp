#include "list/row_sort.h"

#include "common/parallel_slices.h"
#include "common/parallel_sort.h"
#include "list/cell_text.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

// How many key bytes a piece holds, and how many a row's key has left at a piece's offset:
// 0..16, or kContinues for more than sixteen.
constexpr std::size_t kPieceBytes = 16;
constexpr std::uint8_t kContinues = kPieceBytes + 1;
// Below this many entries work is quicker done on one thread than the others take to start.
constexpr std::size_t kSliceEntries = 32768;
// A run of this many entries is sorted on all processors; shorter runs are sorted side by
// side, each on one thread.
constexpr std::size_t kLongRunEntries = 8 * kSliceEntries;

// Sixteen key bytes from some offset, as two big-endian numbers, so that comparing the
// numbers compares the bytes in order.
struct SortEntry {
    std::uint64_t High;
    std::uint64_t Low;
    std::uint32_t Row;
    std::uint8_t Tail;
};

// The order of entries: by their piece, then by what is left, then by row, so that equal
// rows keep their order whatever sort puts them in place.
struct EntryBefore {
    bool operator()(const SortEntry& a, const SortEntry& b) const {
        if (a.High != b.High) {
            return a.High < b.High;
        }
        if (a.Low != b.Low) {
            return a.Low < b.Low;
        }
        return a.Tail != b.Tail ? a.Tail < b.Tail : a.Row < b.Row;
    }
};

bool SamePiece(const SortEntry& a, const SortEntry& b) {
    return a.High == b.High && a.Low == b.Low && a.Tail == b.Tail;
}

// A range of entries that is equal so far and is sorted next by one criterion's key bytes
// from `Offset` on.
struct SortRun {
    std::size_t First;
    std::size_t Last;
    std::size_t Criterion;
    std::size_t Offset;

    std::size_t Size() const { return Last - First; }
};

bool IsTextColumn(int column) {
    return IsStoredTextColumn(column) || column == colNotes;
}

// Eight bytes as a big-endian number.
std::uint64_t BigEndianPiece(const char* bytes) {
    std::uint64_t piece;
    std::memcpy(&piece, bytes, sizeof piece);
    if constexpr (std::endian::native == std::endian::little) {
        piece = __builtin_bswap64(piece);
    }
    return piece;
}

// Sixteen key bytes from `offset`, padded with zeros, and how many are left from there.
void TakeTextPiece(std::string_view key, std::size_t offset, SortEntry& entry) {
    const std::size_t left = key.size() > offset ? key.size() - offset : 0;
    if (left >= kPieceBytes) {
        entry.High = BigEndianPiece(key.data() + offset);
        entry.Low = BigEndianPiece(key.data() + offset + 8);
    } else {
        char bytes[kPieceBytes] = {};
        if (left > 0) {
            std::memcpy(bytes, key.data() + offset, left);
        }
        entry.High = BigEndianPiece(bytes);
        entry.Low = BigEndianPiece(bytes + 8);
    }
    entry.Tail = left > kPieceBytes ? kContinues : static_cast<std::uint8_t>(left);
}

// The sort keys of the rows: fields of the records. The key of a Notes criterion is the
// flattened notes, read from where the row's previous piece ended, so no flattened copy is
// made and each note is read once however long the ties last.
class SortKeys {
public:
    SortKeys(const std::vector<const TOrmStock*>& records, const TSortList& sortList)
        : FRecords(records), FNotesPlaces(sortList.Items.size()) {
        for (std::size_t criterion = 0; criterion < sortList.Items.size(); ++criterion) {
            if (sortList.Items[criterion].Column() == colNotes) {
                FNotesPlaces[criterion].resize(records.size());
            }
        }
    }

    // Sets the entry's piece to its row's key of the criterion at the offset. A row's Notes
    // pieces must be taken in order of offset.
    void TakePiece(const TSortObj& criterion, std::size_t criterionIndex, std::size_t offset,
                   SortEntry& entry) {
        const int column = criterion.Column();
        const TOrmStock& record = *FRecords[entry.Row];
        if (column == colNotes) {
            NextNotesPiece(criterionIndex, entry);
        } else if (IsStoredTextColumn(column)) {
            TakeTextPiece(StoredText(record, column), offset, entry);
        } else {
            entry.High = Value(column, record);
            entry.Low = 0;
            entry.Tail = 0;
        }
        if (criterion.State() == TSortState::soDescending) {
            entry.High = ~entry.High;
            entry.Low = ~entry.Low;
            entry.Tail = static_cast<std::uint8_t>(kContinues - entry.Tail);
        }
    }

private:
    // The next eight bytes of the flattened notes and how many are left from where they
    // start, 0..8, or 9 for more than eight.
    static void NextEight(FlattenedReader& reader, std::uint64_t& piece, std::uint8_t& tail) {
        constexpr std::uint8_t kMoreThanEight = 9;
        if (const char* plain = reader.PlainEightWithMore()) {
            piece = BigEndianPiece(plain);
            tail = kMoreThanEight;
            reader.SkipEight();
            return;
        }
        piece = 0;
        std::uint8_t taken = 0;
        for (; taken < 8 && !reader.AtEnd(); ++taken) {
            piece = (piece << 8) | reader.Next();
        }
        if (taken > 0) {
            piece <<= 8 * (8 - taken);
        }
        tail = taken < 8 ? taken : (reader.AtEnd() ? 8 : kMoreThanEight);
    }

    void NextNotesPiece(std::size_t criterion, SortEntry& entry) {
        FlattenedReader::TPlace& place = FNotesPlaces[criterion][entry.Row];
        FlattenedReader reader(FRecords[entry.Row]->Notes(), place);
        std::uint8_t tail;
        NextEight(reader, entry.High, tail);
        if (tail <= 8) {
            entry.Low = 0;
            entry.Tail = tail;
        } else {
            NextEight(reader, entry.Low, tail);
            entry.Tail = static_cast<std::uint8_t>(tail <= 8 ? 8 + tail : kContinues);
        }
        place = reader.Place();
    }

    // The key of a non-text column as an unsigned number in the same order.
    static std::uint64_t Value(int column, const TOrmStock& record) {
        constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
        switch (column) {
        case colID:
            return static_cast<std::uint64_t>(record.ID) ^ kSignBit;
        case colQuantity:
            return static_cast<std::uint64_t>(record.Quantity) ^ kSignBit;
        case colActive:
            return static_cast<unsigned char>(BoolToYN(record.IsActive).front());
        default:
            return 0;
        }
    }

    const std::vector<const TOrmStock*>& FRecords;
    // Per criterion on Notes, where each row's reading of its flattened notes stands.
    std::vector<std::vector<FlattenedReader::TPlace>> FNotesPlaces;
};

// Sorts the runs of one depth: each run's entries by their piece of the run's criterion at
// the run's offset. Returns the runs still tied, to be sorted by the next piece or the next
// criterion. A run too long for one thread is taken and sorted on all processors; the short
// ones are sorted side by side, each on one thread.
class RunSorter {
public:
    RunSorter(std::vector<SortEntry>& entries, const TSortList& sortList, SortKeys& keys)
        : FEntries(entries), FSortList(sortList), FKeys(keys) {}

    std::vector<SortRun> SortDepth(const std::vector<SortRun>& runs) {
        std::vector<SortRun> tied;
        std::vector<SortRun> shortRuns;
        for (const SortRun& run : runs) {
            if (run.Size() < kLongRunEntries) {
                shortRuns.push_back(run);
                continue;
            }
            ForEachSliceInParallel(run.Size(), kSliceEntries,
                                   [&](std::size_t first, std::size_t end) {
                                       TakePieces(run, run.First + first, run.First + end);
                                   });
            const auto begin = FEntries.begin() + static_cast<std::ptrdiff_t>(run.First);
            const auto end = FEntries.begin() + static_cast<std::ptrdiff_t>(run.Last);
            // Rows often stand in key order already (the store's order is the ID's).
            if (!std::is_sorted(begin, end, EntryBefore{})) {
                ParallelStableSort(begin, end, EntryBefore{});
            }
            FindTies(run, tied);
        }
        std::size_t shortEntries = 0;
        for (const SortRun& run : shortRuns) {
            shortEntries += run.Size();
        }
        // Each thread takes enough runs at a time to be worth starting for.
        const std::size_t runsPerSlice =
            shortRuns.empty()
                ? 1
                : std::max<std::size_t>(1, kSliceEntries * shortRuns.size() /
                                               std::max<std::size_t>(shortEntries, 1));
        std::mutex tiedLock;
        ForEachSliceInParallel(shortRuns.size(), runsPerSlice,
                               [&](std::size_t first, std::size_t end) {
                                   std::vector<SortRun> sliceTied;
                                   for (std::size_t at = first; at < end; ++at) {
                                       SortShortRun(shortRuns[at], sliceTied);
                                   }
                                   const std::lock_guard<std::mutex> lock(tiedLock);
                                   tied.insert(tied.end(), sliceTied.begin(), sliceTied.end());
                               });
        return tied;
    }

private:
    void TakePieces(const SortRun& run, std::size_t first, std::size_t end) {
        const TSortObj& criterion = FSortList.Items[run.Criterion];
        for (std::size_t at = first; at < end; ++at) {
            FKeys.TakePiece(criterion, run.Criterion, run.Offset, FEntries[at]);
        }
    }

    void SortShortRun(const SortRun& run, std::vector<SortRun>& tied) {
        TakePieces(run, run.First, run.Last);
        const auto begin = FEntries.begin() + static_cast<std::ptrdiff_t>(run.First);
        const auto end = FEntries.begin() + static_cast<std::ptrdiff_t>(run.Last);
        if (!std::is_sorted(begin, end, EntryBefore{})) {
            std::sort(begin, end, EntryBefore{});
        }
        FindTies(run, tied);
    }

    // Adds the runs of entries of the sorted run that are still equal.
    void FindTies(const SortRun& run, std::vector<SortRun>& tied) const {
        const TSortObj& criterion = FSortList.Items[run.Criterion];
        const std::uint8_t continues =
            criterion.State() == TSortState::soDescending ? 0 : kContinues;
        const bool text = IsTextColumn(criterion.Column());
        const bool lastCriterion = run.Criterion + 1 >= FSortList.Items.size();
        for (std::size_t first = run.First, last = first; first < run.Last; first = last) {
            last = first + 1;
            while (last < run.Last && SamePiece(FEntries[first], FEntries[last])) {
                ++last;
            }
            if (last - first < 2) {
                continue;
            }
            if (text && FEntries[first].Tail == continues) {
                tied.push_back({first, last, run.Criterion, run.Offset + kPieceBytes});
            } else if (!lastCriterion) {
                tied.push_back({first, last, run.Criterion + 1, 0});
            }
        }
    }

    std::vector<SortEntry>& FEntries;
    const TSortList& FSortList;
    SortKeys& FKeys;
};

} // namespace

std::vector<std::uint32_t> StableSortOrder(const std::vector<const TOrmStock*>& records,
                                           const TSortList& sortList) {
    std::vector<SortEntry> entries(records.size());
    for (std::size_t row = 0; row < records.size(); ++row) {
        entries[row].Row = static_cast<std::uint32_t>(row);
    }
    SortKeys keys(records, sortList);
    RunSorter sorter(entries, sortList, keys);
    std::vector<SortRun> runs;
    if (!sortList.Items.empty() && records.size() > 1) {
        runs.push_back({0, records.size(), 0, 0});
    }
    while (!runs.empty()) {
        runs = sorter.SortDepth(runs);
    }
    std::vector<std::uint32_t> order(entries.size());
    std::transform(entries.begin(), entries.end(), order.begin(),
                   [](const SortEntry& entry) { return entry.Row; });
    return order;
}
