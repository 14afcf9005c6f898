#include "list/row_sort.h"

#include "common/parallel_slices.h"
#include "list/cell_text.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace {

// How many key bytes are left at a piece's offset: 0..8, or kContinues for more than eight.
constexpr std::uint8_t kContinues = 9;
// Below this many entries a run's pieces are quicker taken on one thread than the others
// take to start.
constexpr std::size_t kPiecesSliceEntries = 32768;

struct SortEntry {
    std::uint64_t Piece;
    std::uint32_t Row;
    std::uint8_t Tail;
};

// A range of entries that is equal so far and is sorted next by one criterion's key bytes
// from `Offset` on.
struct SortRun {
    std::size_t First;
    std::size_t Last;
    std::size_t Criterion;
    std::size_t Offset;
};

bool IsTextColumn(int column) {
    const StockColumnDescription* description = GridColumn(column);
    return description != nullptr && description->Value == StockValue::Text;
}

// Eight bytes as a big-endian number, so that comparing numbers compares the bytes in order.
std::uint64_t BigEndianPiece(const char* bytes) {
    std::uint64_t piece;
    std::memcpy(&piece, bytes, sizeof piece);
    if constexpr (std::endian::native == std::endian::little) {
        piece = __builtin_bswap64(piece);
    }
    return piece;
}

// Eight key bytes from `offset`, big-endian and padded with zeros.
std::uint64_t PieceAt(std::string_view key, std::size_t offset) {
    if (key.size() >= 8 && offset <= key.size() - 8) {
        return BigEndianPiece(key.data() + offset);
    }
    std::uint64_t piece = 0;
    for (std::size_t byte = 0; byte < 8; ++byte) {
        const std::size_t at = offset + byte;
        piece = (piece << 8) | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0u);
    }
    return piece;
}

std::uint8_t TailAt(std::string_view key, std::size_t offset) {
    const std::size_t left = key.size() > offset ? key.size() - offset : 0;
    return left > 8 ? kContinues : static_cast<std::uint8_t>(left);
}

// The sort keys of the rows: fields of the records. The key of a Notes criterion is the
// flattened notes, read eight bytes at a time from where the row's previous piece ended, so
// no flattened copy is made and each note is read once however long the ties last.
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

    // The text of a column that shows a text as stored.
    std::string_view Text(const StockColumnDescription& column, std::uint32_t row) const {
        return FRecords[row]->Text(column.Text);
    }

    // The next eight bytes of the row's flattened notes for the Notes criterion with that
    // index, and how many are left from where they start.
    void NextNotesPiece(std::size_t criterion, std::uint32_t row, std::uint64_t& piece,
                        std::uint8_t& tail) {
        FlattenedReader::TPlace& place = FNotesPlaces[criterion][row];
        FlattenedReader reader(FRecords[row]->Notes(), place);
        if (const char* plain = reader.PlainEightWithMore()) {
            piece = BigEndianPiece(plain);
            tail = kContinues;
            reader.SkipEight();
        } else {
            piece = 0;
            std::uint8_t taken = 0;
            for (; taken < 8 && !reader.AtEnd(); ++taken) {
                piece = (piece << 8) | reader.Next();
            }
            if (taken > 0) {
                piece <<= 8 * (8 - taken);
            }
            tail = taken < 8 ? taken : (reader.AtEnd() ? 8 : kContinues);
        }
        place = reader.Place();
    }

    // The key of a non-text column as an unsigned number in the same order.
    std::uint64_t Value(const StockColumnDescription& column, std::uint32_t row) const {
        const TOrmStock& record = *FRecords[row];
        constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
        switch (column.Value) {
        case StockValue::ID:
            return static_cast<std::uint64_t>(record.ID) ^ kSignBit;
        case StockValue::Quantity:
            return static_cast<std::uint64_t>(record.Quantity) ^ kSignBit;
        case StockValue::Flag:
            return static_cast<unsigned char>(BoolToYN(record.*column.Flag).front());
        case StockValue::Text:
            return 0;
        }
        return 0;
    }

private:
    const std::vector<const TOrmStock*>& FRecords;
    // Per criterion on Notes, where each row's reading of its flattened notes stands.
    std::vector<std::vector<FlattenedReader::TPlace>> FNotesPlaces;
};

// Takes each entry's piece of the run's criterion at the run's offset. A row's Notes pieces
// are taken in order of offset, since a run at one offset is made of rows that were tied at
// the offset before.
void TakePieces(std::vector<SortEntry>& entries, const SortRun& run, const TSortObj& criterion,
                SortKeys& keys) {
    const int column = criterion.Column();
    const StockColumnDescription* description = GridColumn(column);
    const bool storedText = IsStoredTextColumn(column);
    const bool descending = criterion.State() == TSortState::soDescending;
    // Each entry's piece is its own, so a long run takes them on all processors.
    ForEachSliceInParallel(
        run.Last - run.First, kPiecesSliceEntries,
        [&](std::size_t sliceFirst, std::size_t sliceEnd) {
            for (std::size_t at = run.First + sliceFirst; at < run.First + sliceEnd; ++at) {
                SortEntry& entry = entries[at];
                if (column == colNotes) {
                    keys.NextNotesPiece(run.Criterion, entry.Row, entry.Piece, entry.Tail);
                } else if (storedText) {
                    const std::string_view key = keys.Text(*description, entry.Row);
                    entry.Piece = PieceAt(key, run.Offset);
                    entry.Tail = TailAt(key, run.Offset);
                } else {
                    entry.Piece = description != nullptr ? keys.Value(*description, entry.Row) : 0;
                    entry.Tail = 0;
                }
                if (descending) {
                    entry.Piece = ~entry.Piece;
                    entry.Tail = static_cast<std::uint8_t>(kContinues - entry.Tail);
                }
            }
        });
}

bool SamePiece(const SortEntry& a, const SortEntry& b) {
    return a.Piece == b.Piece && a.Tail == b.Tail;
}

} // namespace

std::vector<std::uint32_t> StableSortOrder(const std::vector<const TOrmStock*>& records,
                                           const TSortList& sortList) {
    std::vector<SortEntry> entries(records.size());
    for (std::size_t row = 0; row < records.size(); ++row) {
        entries[row].Row = static_cast<std::uint32_t>(row);
    }
    SortKeys keys(records, sortList);
    std::vector<SortRun> pending;
    if (!sortList.Items.empty() && records.size() > 1) {
        pending.push_back({0, records.size(), 0, 0});
    }
    while (!pending.empty()) {
        const SortRun run = pending.back();
        pending.pop_back();
        const TSortObj& criterion = sortList.Items[run.Criterion];
        TakePieces(entries, run, criterion, keys);
        const auto runBegin = entries.begin() + static_cast<std::ptrdiff_t>(run.First);
        const auto runEnd = entries.begin() + static_cast<std::ptrdiff_t>(run.Last);
        const auto before = [](const SortEntry& a, const SortEntry& b) {
            return a.Piece != b.Piece ? a.Piece < b.Piece : a.Tail < b.Tail;
        };
        // Rows often stand in key order already (the store's order is the ID's).
        if (!std::is_sorted(runBegin, runEnd, before)) {
            std::stable_sort(runBegin, runEnd, before);
        }
        const std::uint8_t continues =
            criterion.State() == TSortState::soDescending ? 0 : kContinues;
        for (std::size_t first = run.First, last = first; first < run.Last; first = last) {
            last = first + 1;
            while (last < run.Last && SamePiece(entries[first], entries[last])) {
                ++last;
            }
            if (last - first < 2) {
                continue;
            }
            if (IsTextColumn(criterion.Column()) && entries[first].Tail == continues) {
                pending.push_back({first, last, run.Criterion, run.Offset + 8});
            } else if (run.Criterion + 1 < sortList.Items.size()) {
                pending.push_back({first, last, run.Criterion + 1, 0});
            }
        }
    }
    std::vector<std::uint32_t> order(entries.size());
    std::transform(entries.begin(), entries.end(), order.begin(),
                   [](const SortEntry& entry) { return entry.Row; });
    return order;
}
