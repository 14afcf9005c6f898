/*
 * Sorts row numbers, not records, by comparing eight key bytes at a time as one integer. Each
 * round loads the pieces of one range of rows, sorts that range, and splits it into groups that
 * are still equal. A group goes back on the pending stack with the next eight bytes of a long
 * text, or with the next criterion once the key is used up. Groups with no criterion left keep the
 * order the rows came in.
 */
#include "mainwindow/row_sort.h"

#include "mainwindow/cell_text.h"
#include "mainwindow/stock_columns.h"

#include <algorithm>
#include <deque>
#include <string_view>

namespace {

// How many key bytes are left at a piece's offset: 0..8, or kContinues for more than eight.
constexpr std::uint8_t kContinues = 9;

// What the sort compares: Piece first, then Tail. Zero padding gives "ab" and "ab" plus a zero
// byte the same Piece; their Tails 2 and 3 put the shorter key first.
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
    return IsStoredTextColumn(column) || column == colNotes;
}

// Eight key bytes from `offset`, big-endian and padded with zeros, so that comparing pieces
// as numbers compares the bytes in order.
std::uint64_t PieceAt(std::string_view key, std::size_t offset) {
    std::uint64_t piece = 0;
    for (std::size_t byte = 0; byte < 8; ++byte) {
        const std::size_t at = offset + byte;
        // The cast to unsigned char keeps bytes from 0x80 up positive; sign-extended, they would
        // overwrite the bytes already shifted in.
        piece = (piece << 8) | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0u);
    }
    return piece;
}

std::uint8_t TailAt(std::string_view key, std::size_t offset) {
    const std::size_t left = key.size() > offset ? key.size() - offset : 0;
    return left > 8 ? kContinues : static_cast<std::uint8_t>(left);
}

// The sort keys of the rows: fields of the records, and for a Notes criterion the flattened
// notes, made once per sort and only for notes that hold line breaks.
class SortKeys {
public:
    // FNotes is filled for all rows or not at all, so Text may be asked for colNotes only when a
    // criterion names that column. The records must outlive this object, which keeps a reference
    // to them.
    SortKeys(const std::vector<const TOrmStock*>& records, const TSortList& sortList)
        : FRecords(records) {
        const bool byNotes =
            std::any_of(sortList.Items.begin(), sortList.Items.end(),
                        [](const TSortObj& item) { return item.Column() == colNotes; });
        if (!byNotes) {
            return;
        }
        FNotes.reserve(records.size());
        for (const TOrmStock* record : records) {
            if (record->Notes().find_first_of("\r\n") == std::string::npos) {
                FNotes.emplace_back(record->Notes());
            } else {
                FNotes.emplace_back(FFlattened.emplace_back(FlattenNotes(record->Notes())));
            }
        }
    }

    std::string_view Text(int column, std::uint32_t row) const {
        return column == colNotes ? FNotes[row] : StoredText(*FRecords[row], column);
    }

    // The key of a non-text column as an unsigned number in the same order.
    std::uint64_t Value(int column, std::uint32_t row) const {
        const TOrmStock& record = *FRecords[row];
        // Flipping the top bit moves negative numbers below the others: -1 becomes 0x7FFF...FF and
        // 0 becomes 0x8000...00, so unsigned comparison gives the signed order.
        constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
        switch (column) {
        case colID:
            return static_cast<std::uint64_t>(record.ID) ^ kSignBit;
        case colQuantity:
            return static_cast<std::uint64_t>(record.Quantity) ^ kSignBit;
        case colActive:
            return static_cast<unsigned char>(BoolToYN(record.IsActive).front());
        // A column without a key ties all rows, which leaves the decision to the next criterion.
        default:
            return 0;
        }
    }

private:
    const std::vector<const TOrmStock*>& FRecords;
    // Stable addresses for the views in FNotes.
    std::deque<std::string> FFlattened;
    std::vector<std::string_view> FNotes;
};

// Loads the sort fields of one run only. Entries outside the run keep old pieces, which is
// harmless since nothing compares them before their own run is loaded.
void TakePieces(std::vector<SortEntry>& entries, const SortRun& run, const TSortObj& criterion,
                const SortKeys& keys) {
    const bool text = IsTextColumn(criterion.Column());
    const bool descending = criterion.State() == TSortState::soDescending;
    for (std::size_t at = run.First; at < run.Last; ++at) {
        SortEntry& entry = entries[at];
        if (text) {
            const std::string_view key = keys.Text(criterion.Column(), entry.Row);
            entry.Piece = PieceAt(key, run.Offset);
            entry.Tail = TailAt(key, run.Offset);
        } else {
            entry.Piece = keys.Value(criterion.Column(), entry.Row);
            entry.Tail = 0;
        }
        // Complementing both fields reverses the order while the comparison stays ascending, so
        // equal rows are not turned round. A Tail of 3 becomes 6, and kContinues becomes 0, which
        // puts the longer of two keys first.
        if (descending) {
            entry.Piece = ~entry.Piece;
            entry.Tail = static_cast<std::uint8_t>(kContinues - entry.Tail);
        }
    }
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
    const SortKeys keys(records, sortList);
    std::vector<SortRun> pending;
    if (!sortList.Items.empty() && records.size() > 1) {
        pending.push_back({0, records.size(), 0, 0});
    }
    // Runs never overlap, so the order in which they are taken does not matter. Each one pushed
    // has a larger offset or a later criterion, so the loop ends.
    while (!pending.empty()) {
        const SortRun run = pending.back();
        pending.pop_back();
        const TSortObj& criterion = sortList.Items[run.Criterion];
        TakePieces(entries, run, criterion, keys);
        std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(run.First),
                         entries.begin() + static_cast<std::ptrdiff_t>(run.Last),
                         [](const SortEntry& a, const SortEntry& b) {
                             return a.Piece != b.Piece ? a.Piece < b.Piece : a.Tail < b.Tail;
                         });
        // The mark for "more bytes follow" as TakePieces left it: 9 when ascending, 9 - 9 = 0 when
        // descending.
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
            // "Screwdriver 4" and "Screwdriver 6" tie on "Screwdri" with more to come, so they
            // return at offset 8, where "ver 4" and "ver 6" differ. Any other Tail means that the
            // whole keys are equal.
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
