#include "list/row_sort.h"

#include "common/parallel_slices.h"
#include "common/parallel_sort.h"
#include "list/cell_text.h"
#include "list/row_comparison.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace {

// How many key bytes a piece holds, and how many a row's key has left at a piece's offset:
// 0..11, or kContinues for more than eleven. Eleven bytes and what is left fit in twelve, so
// that an entry takes sixteen bytes with its row, and serials like "SN-48213-B" and material
// numbers like "A5E12345678" sort in one pass.
constexpr std::size_t kPieceBytes = 11;
constexpr std::uint8_t kContinues = kPieceBytes + 1;
// Below this many entries work is quicker done on one thread than the others take to start.
constexpr std::size_t kSliceEntries = 32768;
// A run long enough for two threads is sorted on all processors; shorter runs are sorted side
// by side, each on one thread.
constexpr std::size_t kLongRunEntries = 2 * kSliceEntries;
// A run this short is sorted by comparing its rows' keys from the run's offset to their end,
// then by the criteria after: its rows' texts, fetched once, then stay in the processor's
// cache, where taking piece after piece would fetch them again for every piece.
constexpr std::size_t kComparedRunEntries = 64;

// A piece of a key at some offset: its first eight bytes as a big-endian number in `High`, so
// that comparing the numbers compares the bytes in order, then its other three bytes and how
// many bytes are left in `Low`, the count in the lowest byte.
struct SortEntry {
    std::uint64_t High;
    std::uint32_t Low;
    std::uint32_t Row;
};

// The order of entries: by their piece, then by row, so that equal rows keep their order
// whatever sort puts them in place.
struct EntryBefore {
    bool operator()(const SortEntry& a, const SortEntry& b) const {
        if (a.High != b.High) {
            return a.High < b.High;
        }
        return a.Low != b.Low ? a.Low < b.Low : a.Row < b.Row;
    }
};

bool SamePiece(const SortEntry& a, const SortEntry& b) {
    return a.High == b.High && a.Low == b.Low;
}

std::uint32_t LowOf(const unsigned char* bytes, std::uint8_t left) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | left;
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
    const StockColumnDescription* description = GridColumn(column);
    return description != nullptr && description->Value == StockValue::Text;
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

// The piece of a text key at `offset`, padded with zeros.
void TakeTextPiece(std::string_view key, std::size_t offset, SortEntry& entry) {
    const std::size_t left = key.size() > offset ? key.size() - offset : 0;
    char bytes[kPieceBytes] = {};
    if (left > 0) {
        std::memcpy(bytes, key.data() + offset, std::min(left, kPieceBytes));
    }
    entry.High = BigEndianPiece(bytes);
    entry.Low = LowOf(reinterpret_cast<const unsigned char*>(bytes) + 8,
                      left > kPieceBytes ? kContinues : static_cast<std::uint8_t>(left));
}

// The sort keys of the rows: fields of the records. The key of a Notes criterion is the
// flattened notes, read from where the row's previous piece ended, so no flattened copy is
// made and each note is read once however long the ties last.
class SortKeys {
public:
    SortKeys(std::span<const TOrmStock* const> records, const TSortList& sortList)
        : FRecords(records), FNotesPlaces(sortList.Items.size()) {
        for (std::size_t criterion = 0; criterion < sortList.Items.size(); ++criterion) {
            if (sortList.Items[criterion].Column() == colNotes) {
                auto& places = FNotesPlaces[criterion];
                places.resize(records.size());
                ForEachSliceInParallel(places.size(), kSliceEntries,
                                       [&](std::size_t first, std::size_t end) {
                                           std::fill(places.begin() + first, places.begin() + end,
                                                     FlattenedReader::TPlace{});
                                       });
            }
        }
    }

    // Asks the processor to fetch what TakePiece reads of the row, in three steps a few rows
    // apart, each needing what the one before fetched: the record's address, then the record
    // and, for Notes, where its reading stands, then the key bytes. Rows of a tied run lie
    // scattered in memory, so pieces taken one after another would each wait for memory
    // three times without this.
    void FetchAddress(std::uint32_t row) const { __builtin_prefetch(&FRecords[row]); }
    void FetchRecord(std::size_t criterionIndex, std::uint32_t row) const {
        // A record may straddle two cache lines.
        const char* record = reinterpret_cast<const char*>(FRecords[row]);
        __builtin_prefetch(record);
        __builtin_prefetch(record + sizeof(TOrmStock) - 1);
        if (!FNotesPlaces[criterionIndex].empty()) {
            __builtin_prefetch(&FNotesPlaces[criterionIndex][row]);
        }
    }
    void FetchKey(const TSortObj& criterion, std::size_t criterionIndex, std::size_t offset,
                  std::uint32_t row) const {
        const int column = criterion.Column();
        if (column == colNotes) {
            __builtin_prefetch(FRecords[row]->Notes().data() +
                               FNotesPlaces[criterionIndex][row].Pos);
        } else if (IsStoredTextColumn(column)) {
            __builtin_prefetch(StoredText(*FRecords[row], column).data() + offset);
        }
    }

    // Compares two rows by the criteria from the one with that index on, the first of them
    // from the offset on, where the rows' pieces so far were equal; then by row.
    bool RestBefore(const TSortList& sortList, std::size_t criterionIndex, std::size_t offset,
                    std::uint32_t a, std::uint32_t b) const {
        const TSortObj& criterion = sortList.Items[criterionIndex];
        const TOrmStock& recordA = *FRecords[a];
        const TOrmStock& recordB = *FRecords[b];
        int order = 0;
        std::size_t next = criterionIndex;
        if (offset > 0) {
            if (criterion.Column() == colNotes) {
                order = criterion.Directed(CompareFlattened(
                    FlattenedReader(recordA.Notes(), FNotesPlaces[criterionIndex][a]),
                    FlattenedReader(recordB.Notes(), FNotesPlaces[criterionIndex][b])));
            } else {
                const std::string_view textA = StoredText(recordA, criterion.Column());
                const std::string_view textB = StoredText(recordB, criterion.Column());
                order = criterion.CompareStrings(textA.substr(std::min(offset, textA.size())),
                                                 textB.substr(std::min(offset, textB.size())));
            }
            ++next;
        }
        if (order == 0) {
            order = CompareNodesFrom(sortList, next, recordA, recordB);
        }
        return order != 0 ? order < 0 : a < b;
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
        }
        if (criterion.State() == TSortState::soDescending) {
            entry.High = ~entry.High;
            entry.Low = ~entry.Low;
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
        std::uint8_t left;
        NextEight(reader, entry.High, left);
        unsigned char rest[3] = {};
        if (left > 8) {
            std::uint8_t taken = 0;
            for (; taken < 3 && !reader.AtEnd(); ++taken) {
                rest[taken] = reader.Next();
            }
            left = taken < 3 ? 8 + taken : (reader.AtEnd() ? kPieceBytes : kContinues);
        }
        entry.Low = LowOf(rest, left);
        place = reader.Place();
    }

    // The key of a non-text column as an unsigned number in the same order.
    static std::uint64_t Value(int column, const TOrmStock& record) {
        constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
        const StockColumnDescription* description = GridColumn(column);
        if (description == nullptr) {
            return 0;
        }
        switch (description->Value) {
        case StockValue::ID:
            return static_cast<std::uint64_t>(record.ID) ^ kSignBit;
        case StockValue::Quantity:
            return static_cast<std::uint64_t>(record.Quantity) ^ kSignBit;
        case StockValue::Flag:
            return static_cast<unsigned char>(BoolToYN(record.*description->Flag).front());
        case StockValue::Text:
            return 0;
        }
        return 0;
    }

    std::span<const TOrmStock* const> FRecords;
    // Per criterion on Notes, where each row's reading of its flattened notes stands.
    std::vector<FillLaterVector<FlattenedReader::TPlace>> FNotesPlaces;
};

// Sorts the runs of one depth: each run's entries by their piece of the run's criterion at
// the run's offset. Returns the runs still tied, to be sorted by the next piece or the next
// criterion. A run too long for one thread is taken and sorted on all processors; the short
// ones are sorted side by side, each on one thread.
class RunSorter {
public:
    RunSorter(FillLaterVector<SortEntry>& entries, const TSortList& sortList, SortKeys& keys)
        : FEntries(entries), FSortList(sortList), FKeys(keys) {}

    // Sorts the first run, all rows by the first criterion's first piece, taken as each
    // entry is made. Returns the runs still tied.
    std::vector<SortRun> SortFirstDepth() {
        const SortRun all{0, FEntries.size(), 0, 0};
        ForEachSliceInParallel(all.Size(), kSliceEntries, [&](std::size_t first, std::size_t end) {
            for (std::size_t row = first; row < end; ++row) {
                FEntries[row].Row = static_cast<std::uint32_t>(row);
            }
            TakePieces(all, first, end);
        });
        return SortDepth({all}, true);
    }

    // Sorts the runs of a depth, whose pieces are `taken` already or not.
    std::vector<SortRun> SortDepth(const std::vector<SortRun>& runs, bool piecesTaken = false) {
        const bool taken = piecesTaken || TakePiecesInRowOrder(runs);
        std::vector<SortRun> tied;
        std::vector<SortRun> shortRuns;
        for (const SortRun& run : runs) {
            if (run.Size() < kLongRunEntries) {
                shortRuns.push_back(run);
                continue;
            }
            if (!taken) {
                ForEachSliceInParallel(run.Size(), kSliceEntries,
                                       [&](std::size_t first, std::size_t end) {
                                           TakePieces(run, run.First + first, run.First + end);
                                       });
            }
            const auto begin = FEntries.begin() + static_cast<std::ptrdiff_t>(run.First);
            const auto end = FEntries.begin() + static_cast<std::ptrdiff_t>(run.Last);
            // Rows often stand in key order already (the store's order is the ID's).
            if (!std::is_sorted(begin, end, EntryBefore{})) {
                ParallelSort(begin, end, EntryBefore{});
            }
            FindTies(run, tied);
        }
        ForEachRunSlice(shortRuns, [&](const SortRun& run) { SortShortRun(run, taken); });
        // The ties are found on this thread, so that the other threads allocate nothing
        // that their heaps would keep.
        for (const SortRun& run : shortRuns) {
            if (run.Size() > kComparedRunEntries) {
                FindTies(run, tied);
            }
        }
        return tied;
    }

private:
    // Runs `work` on each run, on all processors, each thread taking enough runs at a time to
    // be worth starting for.
    template <typename Work>
    static void ForEachRunSlice(const std::vector<SortRun>& runs, const Work& work) {
        std::size_t entries = 0;
        for (const SortRun& run : runs) {
            entries += run.Size();
        }
        const std::size_t runsPerSlice = std::max<std::size_t>(
            1, kSliceEntries * runs.size() / std::max<std::size_t>(entries, 1));
        ForEachSliceInParallel(runs.size(), runsPerSlice, [&](std::size_t first, std::size_t end) {
            for (std::size_t at = first; at < end; ++at) {
                work(runs[at]);
            }
        });
    }

    // When the runs to be sorted by pieces hold many of the rows, takes their pieces in the
    // order of the rows, which is the order the records were handed in, so the records are
    // read one after another rather than from the scattered places of a sorted order: each
    // row is marked with its run's criterion and offset and where its entry stands, then the
    // rows are passed in order. Returns whether it did.
    bool TakePiecesInRowOrder(const std::vector<SortRun>& runs) {
        constexpr std::uint8_t kNoGroup = 0xFF;
        std::vector<SortRun> pieced;
        std::vector<std::pair<std::size_t, std::size_t>> groups;
        std::vector<std::uint8_t> groupOfRun;
        std::size_t piecedEntries = 0;
        for (const SortRun& run : runs) {
            if (run.Size() <= kComparedRunEntries) {
                continue;
            }
            const std::pair<std::size_t, std::size_t> group{run.Criterion, run.Offset};
            auto found = std::find(groups.begin(), groups.end(), group);
            if (found == groups.end()) {
                if (groups.size() == kNoGroup) {
                    return false;
                }
                found = groups.insert(groups.end(), group);
            }
            pieced.push_back(run);
            groupOfRun.push_back(static_cast<std::uint8_t>(found - groups.begin()));
            piecedEntries += run.Size();
        }
        // For fewer rows a pass over all of them costs more than it saves.
        if (piecedEntries < FEntries.size() / 8 || piecedEntries < kLongRunEntries) {
            return false;
        }
        if (FRowGroup.empty()) {
            FRowGroup.resize(FEntries.size());
            FEntryOfRow.resize(FEntries.size());
            ForEachSliceInParallel(
                FRowGroup.size(), kSliceEntries, [&](std::size_t first, std::size_t end) {
                    std::fill(FRowGroup.begin() + first, FRowGroup.begin() + end, kNoGroup);
                });
        }
        ForEachRunSlice(pieced, [&](const SortRun& run) {
            const std::uint8_t group = groupOfRun[static_cast<std::size_t>(&run - pieced.data())];
            for (std::size_t at = run.First; at < run.Last; ++at) {
                FRowGroup[FEntries[at].Row] = group;
                FEntryOfRow[FEntries[at].Row] = static_cast<std::uint32_t>(at);
            }
        });
        // The rows' records lie one after another, but their key bytes and their entries do
        // not: both are fetched some rows ahead.
        constexpr std::size_t kFetchAhead = 12;
        ForEachSliceInParallel(
            FEntries.size(), kSliceEntries, [&](std::size_t first, std::size_t end) {
                for (std::size_t row = first; row < end; ++row) {
                    const std::size_t ahead = row + kFetchAhead;
                    if (ahead < end && FRowGroup[ahead] != kNoGroup) {
                        const auto& [criterion, offset] = groups[FRowGroup[ahead]];
                        FKeys.FetchKey(FSortList.Items[criterion], criterion, offset,
                                       static_cast<std::uint32_t>(ahead));
                        __builtin_prefetch(&FEntries[FEntryOfRow[ahead]], 1);
                    }
                    if (FRowGroup[row] == kNoGroup) {
                        continue;
                    }
                    const auto& [criterion, offset] = groups[FRowGroup[row]];
                    FKeys.TakePiece(FSortList.Items[criterion], criterion, offset,
                                    FEntries[FEntryOfRow[row]]);
                    FRowGroup[row] = kNoGroup;
                }
            });
        return true;
    }

    void TakePieces(const SortRun& run, std::size_t first, std::size_t end) {
        // How many entries apart the steps of fetching a row are.
        constexpr std::size_t kFetchStep = 12;
        const TSortObj& criterion = FSortList.Items[run.Criterion];
        for (std::size_t at = first; at < end; ++at) {
            if (at + 3 * kFetchStep < end) {
                FKeys.FetchAddress(FEntries[at + 3 * kFetchStep].Row);
            }
            if (at + 2 * kFetchStep < end) {
                FKeys.FetchRecord(run.Criterion, FEntries[at + 2 * kFetchStep].Row);
            }
            if (at + kFetchStep < end) {
                FKeys.FetchKey(criterion, run.Criterion, run.Offset, FEntries[at + kFetchStep].Row);
            }
            FKeys.TakePiece(criterion, run.Criterion, run.Offset, FEntries[at]);
        }
    }

    // Sorts a short run, taking its pieces first unless they are `taken`.
    void SortShortRun(const SortRun& run, bool taken) {
        const auto begin = FEntries.begin() + static_cast<std::ptrdiff_t>(run.First);
        const auto end = FEntries.begin() + static_cast<std::ptrdiff_t>(run.Last);
        if (run.Size() <= kComparedRunEntries) {
            std::sort(begin, end, [&](const SortEntry& a, const SortEntry& b) {
                return FKeys.RestBefore(FSortList, run.Criterion, run.Offset, a.Row, b.Row);
            });
            return;
        }
        if (!taken) {
            TakePieces(run, run.First, run.Last);
        }
        if (!std::is_sorted(begin, end, EntryBefore{})) {
            std::sort(begin, end, EntryBefore{});
        }
    }

    // What decides where a run's ties are sorted next.
    struct TieRule {
        bool Text;
        bool LastCriterion;
        // The lowest byte of Low, how many bytes are left, when more than a piece are.
        std::uint8_t Continues;
    };

    TieRule TieRuleOf(const SortRun& run) const {
        const TSortObj& criterion = FSortList.Items[run.Criterion];
        return {IsTextColumn(criterion.Column()), run.Criterion + 1 >= FSortList.Items.size(),
                static_cast<std::uint8_t>(criterion.State() == TSortState::soDescending
                                              ? ~kContinues & 0xFF
                                              : kContinues)};
    }

    // Adds the runs of entries of the sorted run that are still equal. A long run is passed
    // in pieces on all processors, twice: once to count each piece's ties, which gives where
    // its ties go, then to write them there. So the ties come in order, and only this thread
    // allocates.
    void FindTies(const SortRun& run, std::vector<SortRun>& tied) const {
        const TieRule rule = TieRuleOf(run);
        // Equal numbers of the last criterion are in order already, by row.
        if (!rule.Text && rule.LastCriterion) {
            return;
        }
        const std::size_t pieces = (run.Size() + kSliceEntries - 1) / kSliceEntries;
        if (pieces < 2) {
            TiesIn(run, rule, run.First, run.Last,
                   [&](const SortRun& tie) { tied.push_back(tie); });
            return;
        }
        std::vector<std::size_t> tiesBefore(pieces + 1, 0);
        const auto eachPiece = [&](const auto& work) {
            ForEachSliceInParallel(pieces, 1, [&](std::size_t firstPiece, std::size_t endPiece) {
                for (std::size_t piece = firstPiece; piece < endPiece; ++piece) {
                    const std::size_t first = run.First + piece * kSliceEntries;
                    work(piece, first, std::min(run.Last, first + kSliceEntries));
                }
            });
        };
        eachPiece([&](std::size_t piece, std::size_t first, std::size_t end) {
            std::size_t ties = 0;
            TiesIn(run, rule, first, end, [&](const SortRun&) { ++ties; });
            tiesBefore[piece + 1] = ties;
        });
        for (std::size_t piece = 0; piece < pieces; ++piece) {
            tiesBefore[piece + 1] += tiesBefore[piece];
        }
        const std::size_t start = tied.size();
        tied.resize(start + tiesBefore[pieces]);
        eachPiece([&](std::size_t piece, std::size_t first, std::size_t end) {
            std::size_t at = start + tiesBefore[piece];
            TiesIn(run, rule, first, end, [&](const SortRun& tie) { tied[at++] = tie; });
        });
    }

    // Hands `add` the runs of equal entries of the sorted run that begin in [first, end): a run
    // begun before `first` is left to the piece it began in, and one begun before `end` is
    // followed to its end.
    template <typename Add>
    void TiesIn(const SortRun& run, const TieRule& rule, std::size_t first, std::size_t end,
                const Add& add) const {
        while (first > run.First && first < end &&
               SamePiece(FEntries[first - 1], FEntries[first])) {
            ++first;
        }
        for (std::size_t last = first; first < end; first = last) {
            last = first + 1;
            while (last < run.Last && SamePiece(FEntries[first], FEntries[last])) {
                ++last;
            }
            if (last - first < 2) {
                continue;
            }
            if (rule.Text && (FEntries[first].Low & 0xFF) == rule.Continues) {
                add(SortRun{first, last, run.Criterion, run.Offset + kPieceBytes});
            } else if (!rule.LastCriterion) {
                add(SortRun{first, last, run.Criterion + 1, 0});
            }
        }
    }

    FillLaterVector<SortEntry>& FEntries;
    const TSortList& FSortList;
    SortKeys& FKeys;
    // Per row, while its piece is taken in row order: the index of its run's criterion and
    // offset among those of the depth (0xFF for none), and where its entry stands.
    FillLaterVector<std::uint8_t> FRowGroup;
    FillLaterVector<std::uint32_t> FEntryOfRow;
};

} // namespace

FillLaterVector<std::uint32_t> StableSortOrder(std::span<const TOrmStock* const> records,
                                               const TSortList& sortList) {
    FillLaterVector<SortEntry> entries(records.size());
    SortKeys keys(records, sortList);
    RunSorter sorter(entries, sortList, keys);
    std::vector<SortRun> runs;
    if (!sortList.Items.empty() && records.size() > 1) {
        runs = sorter.SortFirstDepth();
    } else {
        for (std::size_t row = 0; row < entries.size(); ++row) {
            entries[row].Row = static_cast<std::uint32_t>(row);
        }
    }
    while (!runs.empty()) {
        runs = sorter.SortDepth(runs);
    }
    FillLaterVector<std::uint32_t> order(entries.size());
    ForEachSliceInParallel(entries.size(), kSliceEntries, [&](std::size_t first, std::size_t end) {
        for (std::size_t at = first; at < end; ++at) {
            order[at] = entries[at].Row;
        }
    });
    return order;
}
