/*
 * Holds the grid's rows in three linked arrays: FRows has every row in sort order, FVisible the
 * ascending FRows positions of the rows the filter shows, and FPlacedRecords the records in the
 * order they came, found through a row's Place. Large changes run inside ResetRows, placing,
 * sorting and then collecting the visible rows, in that order because FVisible holds positions.
 * ApplyChangedRecords first tries to repaint or insert single rows. Row numbers from the view
 * count visible rows and are translated through FVisible, while the selected flags stay with the
 * rows, hidden or not.
 */
#include "list/stock_list_model.h"

#include "common/parallel_slices.h"
#include "list/cell_text.h"
#include "list/row_comparison.h"
#include "list/row_sort.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Below this many rows a filter or a gathering of sorted rows is quicker on one thread than
// the others take to start.
constexpr std::size_t kFilterSliceRows = 32768;

} // namespace

StockListModel::StockListModel(TSortList& sortList, const QLocale& locale, QObject* parent)
    : QAbstractTableModel(parent), FSortList(sortList),
      FDecimalSeparator(locale.decimalPoint().toStdString()) {}

int StockListModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent must report no rows.
    return parent.isValid() ? 0 : VisibleCount();
}

int StockListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStockColumnCount;
}

QVariant StockListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    switch (role) {
    // The cell's text looks the row's record up itself.
    case Qt::DisplayRole:
        // Tested here so that a row out of range gives an invalid QVariant; LVSTGetText alone
        // would give an empty string.
        if (GetNodeRecord(index.row()) == nullptr) {
            return {};
        }
        return LVSTGetText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (GetNodeRecord(index.row()) == nullptr) {
            return {};
        }
        return IsStockColumnCentred(index.column()) ? int(Qt::AlignCenter)
                                                    : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString StockListModel::LVSTGetText(int row, int column) const {
    const TOrmStock* record = GetNodeRecord(row);
    return record != nullptr ? QString::fromStdString(CellText(*record, column, FDecimalSeparator))
                             : QString();
}

QVariant StockListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kStockColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(StockColumnCaption(section));
    case Qt::TextAlignmentRole:
        return IsStockColumnCentred(section) ? int(Qt::AlignCenter)
                                             : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DecorationRole:
        // The first criterion on this column with an image decides the mark; a negative image
        // means none. The number indexes FSortMarks, where SetSortMarks puts ascending at 0 and
        // descending at 1.
        for (const auto& criterion : FSortList.Items) {
            if (criterion.Column() == section && criterion.HeaderImage() >= 0) {
                return FSortMarks[criterion.HeaderImage()];
            }
        }
        return {};
    default:
        return {};
    }
}

// Runs the change between the two reset calls. RowsRearranged follows only once the reset has
// ended, because SelectionSync then asks for indexes of the new rows; when the change throws, the
// signal is not sent.
template <typename Change> void StockListModel::ResetRows(Change change) {
    {
        // The reset ends even when the change fails, so the view never stays detached.
        struct EndReset {
            StockListModel& Model;
            ~EndReset() { Model.endResetModel(); }
        };
        beginResetModel();
        EndReset endReset{*this};
        change();
    }
    emit RowsRearranged();
}

// Gives each record an unfiltered row whose Place is its index in the list; a null list gives no
// rows. `selected` may be called from several threads at once, so it must only read. Both arrays
// are filled aside and swapped in last, which leaves the old rows whole if memory runs out.
template <typename Selected>
void StockListModel::PlaceRecords(const TOrmStockList* records, const Selected& selected) {
    const std::size_t count = records != nullptr ? records->size() : 0;
    ListRows rows(count);
    FillLaterVector<const TOrmStock*> placed(count);
    ForEachSliceInParallel(count, kFilterSliceRows, [&](std::size_t first, std::size_t end) {
        for (std::size_t at = first; at < end; ++at) {
            const TOrmStock& record = (*records)[at];
            rows[at] = ListRow{&record, selected(record), false, static_cast<std::uint32_t>(at)};
            placed[at] = &record;
        }
    });
    FRows.swap(rows);
    FPlacedRecords.swap(placed);
}

// Appends instead of filling a place that was set to null, so the Place numbers other rows hold
// stay valid. FilterRows sizes its bits anew on its next run and so covers the added place.
std::uint32_t StockListModel::NewPlace(const TOrmStock* record) {
    FPlacedRecords.push_back(record);
    return static_cast<std::uint32_t>(FPlacedRecords.size() - 1);
}

// Starts afresh with no selection and no filter. The rows point into `records`, so the list must
// outlive them; null empties the model.
void StockListModel::SetRecords(const TOrmStockList* records) {
    ResetRows([this, records] {
        PlaceRecords(records, [](const TOrmStock&) { return false; });
        FFilterText.clear();
        SortRows();
        // Comes after the sort, since FVisible holds positions in FRows that sorting changes.
        RebuildVisible();
    });
}

// With FVisible {2, 5}, row 1 gives the record of FRows[5]. A number outside the visible rows,
// such as the -1 of an invalid index, gives null.
const TOrmStock* StockListModel::GetNodeRecord(int row) const {
    if (row < 0 || row >= VisibleCount()) {
        return nullptr;
    }
    return FRows[FVisible[static_cast<std::size_t>(row)]].Record;
}

// Compares addresses, not IDs, so another copy of the same item is not found. A row hidden by the
// filter gives -1 too.
int StockListModel::VisibleRowOf(const TOrmStock* record) const {
    const auto found = std::find_if(FVisible.begin(), FVisible.end(),
                                    [&](std::uint32_t row) { return FRows[row].Record == record; });
    return found == FVisible.end() ? -1 : static_cast<int>(found - FVisible.begin());
}

// Takes the topmost visible selected row; a selected row hidden by the filter does not count here,
// and 0 means none was found.
std::int64_t StockListModel::GetSelectedID() const {
    const auto first = std::find_if(FVisible.begin(), FVisible.end(),
                                    [this](std::uint32_t row) { return FRows[row].Selected; });
    return first == FVisible.end() ? 0 : FRows[*first].Record->ID;
}

// Goes through FRows, not FVisible, so selected rows that the filter hides are included, in sort
// order.
std::vector<const TOrmStock*> StockListModel::GetSelectedRecords() const {
    std::vector<const TOrmStock*> records;
    for (const auto& row : FRows) {
        if (row.Selected) {
            records.push_back(row.Record);
        }
    }
    return records;
}

std::vector<const TOrmStock*>
StockListModel::RecordsWhere(const std::function<bool(const TOrmStock&)>& wanted) const {
    std::vector<const TOrmStock*> records;
    for (const auto& row : FRows) {
        if (wanted(*row.Record)) {
            records.push_back(row.Record);
        }
    }
    return records;
}

void StockListModel::ApplyFilter(std::string_view utf8Text) {
    ResetRows([this, utf8Text] { FilterRows(utf8Text); });
}

// Replaces FVisible, so it must run inside a reset. It finds matches by place first and then
// carries them over to the rows.
void StockListModel::FilterRows(std::string_view utf8Text) {
    // Records are tested apart from one another, so a long list is tested on all processors,
    // each thread taking 64 places at a time, one word of found bits. They are tested in the
    // order they came, which is the order their texts lie in memory, not in the rows' order;
    // the rows then read their found bits, which fit in the processors' caches.
    constexpr std::size_t kPlacesPerWord = 64;
    const std::size_t places = FPlacedRecords.size();
    // Rounded up, so a partly used last word is counted: 130 places need (130 + 63) / 64 = 3
    // words.
    FFoundPlaces.resize((places + kPlacesPerWord - 1) / kPlacesPerWord);
    // The least slice is given in words, 32768 / 64 = 512. Slices split between whole words, so no
    // two threads write the same one and no lock is needed.
    ForEachSliceInParallel(FFoundPlaces.size(), kFilterSliceRows / kPlacesPerWord,
                           [&](std::size_t firstWord, std::size_t endWord) {
                               for (std::size_t word = firstWord; word < endWord; ++word) {
                                   std::uint64_t found = 0;
                                   const std::size_t first = word * kPlacesPerWord;
                                   const std::size_t end = std::min(places, first + kPlacesPerWord);
                                   for (std::size_t place = first; place < end; ++place) {
                                       const TOrmStock* record = FPlacedRecords[place];
                                       // A place is null after ApplyChangedRecords took its row
                                       // out; its bit stays 0 and no row reads it.
                                       if (record != nullptr &&
                                           record->SearchTextContains(utf8Text)) {
                                           found |= std::uint64_t{1} << (place - first);
                                       }
                                   }
                                   FFoundPlaces[word] = found;
                               }
                           });
    CollectVisible([this](ListRow& row) {
        // A row of Place 130 reads bit 130 % 64 = 2 of word 130 / 64 = 2. The callback sets the
        // flag besides answering, which works because CollectVisible calls it once per row.
        row.Filtered =
            (FFoundPlaces[row.Place / kPlacesPerWord] >> (row.Place % kPlacesPerWord) & 1) == 0;
        return !row.Filtered;
    });
    FFilterText.assign(utf8Text);
}

bool StockListModel::FilterFinds(const TOrmStock& record) const {
    return record.SearchTextContains(FFilterText);
}

// Swaps in a new list while keeping the filter, and the selection by ID. The old records are read
// for their IDs here, so their list must still exist during the call.
void StockListModel::ReplaceRecords(const TOrmStockList* records) {
    ResetRows([this, records] {
        std::vector<std::int64_t> selected;
        for (const ListRow& row : FRows) {
            if (row.Selected) {
                selected.push_back(row.Record->ID);
            }
        }
        // The IDs were gathered in row order, but the binary search below needs them ascending.
        std::sort(selected.begin(), selected.end());
        PlaceRecords(records, [&selected](const TOrmStock& record) {
            return std::binary_search(selected.begin(), selected.end(), record.ID);
        });
        SortRows();
        // FilterRows ends by assigning its argument to FFilterText, so it gets a copy and not a
        // view of the string being overwritten.
        FilterRows(std::string(FFilterText));
    });
}

// Null means there is no neighbour on that side. A neighbour that compares equal is accepted.
bool StockListModel::SortsBetween(const TOrmStock* before, const TOrmStock* record,
                                  const TOrmStock* after) const {
    return (before == nullptr || LVSTCompareNodes(FSortList, before, record) <= 0) &&
           (after == nullptr || LVSTCompareNodes(FSortList, record, after) <= 0);
}

// Returns ascending positions in FRows, not view rows. `records` must be sorted by address for the
// binary search; a record without a row is simply left out of the result.
std::vector<std::size_t> StockListModel::RowsOf(std::span<const TOrmStock* const> records) const {
    // Each record has one row at most, so the rows found never outgrow what is reserved here,
    // and the other threads allocate nothing.
    std::vector<std::size_t> rows;
    rows.reserve(records.size());
    std::mutex found;
    ForEachSliceInParallel(FRows.size(), kFilterSliceRows, [&](std::size_t first, std::size_t end) {
        for (std::size_t row = first; row < end; ++row) {
            if (std::binary_search(records.begin(), records.end(), FRows[row].Record)) {
                const std::lock_guard<std::mutex> guard(found);
                rows.push_back(row);
            }
        }
    });
    // Threads append in whatever order they find rows, so the order is restored here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Exchanges records for new ones of the same ID without moving a row. All checks come before the
// first write, so false means nothing was changed and the caller can take another way.
bool StockListModel::ReplaceInPlace(std::span<const TOrmStock* const> leaving,
                                    std::span<const TOrmStock* const> joining) {
    std::vector<const TOrmStock*> gone(leaving.begin(), leaving.end());
    std::sort(gone.begin(), gone.end());
    std::map<std::int64_t, const TOrmStock*> replacing;
    for (const TOrmStock* record : joining) {
        replacing[record->ID] = record;
    }
    // Joining records that share an ID count once, the last one winning. Two empty spans pass this
    // test and return true with nothing to do.
    if (gone.size() != replacing.size()) {
        return false;
    }
    const auto changing = [&gone](const ListRow& row) {
        return std::binary_search(gone.begin(), gone.end(), row.Record);
    };
    std::vector<std::pair<std::size_t, const TOrmStock*>> places;
    for (const std::size_t row : RowsOf(gone)) {
        const auto replacement = replacing.find(FRows[row].Record->ID);
        const bool first = row == 0;
        const bool last = row + 1 == FRows.size();
        // A neighbour that is changing too cannot vouch for the order, as its own record is about
        // to go. The last test sets "found" against "hidden", so equal values mean the row would
        // appear or vanish, which a repaint cannot show.
        if (replacement == replacing.end() || (!first && changing(FRows[row - 1])) ||
            (!last && changing(FRows[row + 1])) ||
            !SortsBetween(first ? nullptr : FRows[row - 1].Record, replacement->second,
                          last ? nullptr : FRows[row + 1].Record) ||
            FilterFinds(*replacement->second) == FRows[row].Filtered) {
            return false;
        }
        places.emplace_back(row, replacement->second);
    }
    // A leaving record that has no row was not among those RowsOf gave, which shows here as too
    // few places.
    if (places.size() != gone.size()) {
        return false;
    }
    for (const auto& [row, record] : places) {
        FRows[row].Record = record;
        // The place must follow the row, or the next filter would test the record that left.
        FPlacedRecords[FRows[row].Place] = record;
        if (!FRows[row].Filtered) {
            // FVisible ascends, so the search turns a position into a view row: with {0, 3, 7},
            // position 3 is view row 1.
            const auto shown = static_cast<int>(
                std::lower_bound(FVisible.begin(), FVisible.end(), row) - FVisible.begin());
            emit dataChanged(index(shown, 0), index(shown, kStockColumnCount - 1));
        }
    }
    return true;
}

// Needs FRows already in order. The ID settles ties: among equal rows of IDs 4 and 9, a record of
// ID 7 goes between them.
StockListModel::ListRows::iterator StockListModel::SortedPlace(const TOrmStock* record) {
    // Equal rows stand in ID order, as the store gives them.
    return std::upper_bound(FRows.begin(), FRows.end(), record,
                            [this](const TOrmStock* joining, const ListRow& row) {
                                const int order = LVSTCompareNodes(FSortList, joining, row.Record);
                                return order != 0 ? order < 0 : joining->ID < row.Record->ID;
                            });
}

// Adds the records one by one, each placed among the rows including those just added. The view is
// told of insertions rather than a reset, and new rows start unselected.
void StockListModel::InsertRows(std::span<const TOrmStock* const> joining) {
    for (const TOrmStock* record : joining) {
        const auto place = SortedPlace(record);
        const auto row = static_cast<std::uint32_t>(place - FRows.begin());
        const bool hidden = !FilterFinds(*record);
        const auto firstAfter = std::lower_bound(FVisible.begin(), FVisible.end(), row);
        const auto shown = static_cast<int>(firstAfter - FVisible.begin());
        // A hidden row does not change rowCount, so the view must hear nothing of it.
        if (!hidden) {
            beginInsertRows(QModelIndex(), shown, shown);
        }
        FRows.insert(place, ListRow{record, false, hidden, NewPlace(record)});
        // Needed for a hidden row too, as it also pushes later rows back. With FVisible {0, 2, 5}
        // and a row inserted at 2, this gives {0, 3, 6}, and a visible row then makes it {0, 2, 3,
        // 6}. Inserting first would invalidate `firstAfter`.
        std::for_each(firstAfter, FVisible.end(), [](std::uint32_t& index) { ++index; });
        if (!hidden) {
            FVisible.insert(FVisible.begin() + shown, row);
            endInsertRows();
        }
    }
}

// Tries the cheapest way first and returns which one was taken. Leaving records are matched by
// address and read for their IDs, so they must stay alive until this returns.
ListChange StockListModel::ApplyChangedRecords(std::span<const TOrmStock* const> leaving,
                                               std::span<const TOrmStock* const> joining) {
    if (ReplaceInPlace(leaving, joining)) {
        return ListChange::Repainted;
    }
    // `joining` is not empty here, as two empty spans already counted as repainted.
    if (leaving.empty()) {
        InsertRows(joining);
        return ListChange::Inserted;
    }
    ResetRows([this, leaving, joining] {
        std::vector<const TOrmStock*> gone(leaving.begin(), leaving.end());
        std::sort(gone.begin(), gone.end());
        // The record that takes the place of each leaving ID, until it has found one.
        std::map<std::int64_t, const TOrmStock*> replacing;
        for (const TOrmStock* record : joining) {
            replacing[record->ID] = record;
        }
        // The rows that went, by ID: a record of that ID that joins takes over the row's
        // selected flag and its place.
        std::map<std::int64_t, ListRow> went;
        // Rows that stay are moved forward to `kept`, which never passes `row`. If B of A, B, C
        // has a replacement that sorts after C, B is taken out, C moves to position 1, and the
        // replacement is inserted at 2 afterwards.
        std::size_t kept = 0;
        for (std::size_t row = 0; row < FRows.size(); ++row) {
            ListRow current = FRows[row];
            if (std::binary_search(gone.begin(), gone.end(), current.Record)) {
                const auto replacement = replacing.find(current.Record->ID);
                // FRows[kept - 1] is the last row that stays. The next row may be leaving itself,
                // yet comparing with it is enough: rows behind it sort no earlier, and a
                // replacement in its place is checked against this one in turn.
                if (replacement == replacing.end() ||
                    !SortsBetween(kept == 0 ? nullptr : FRows[kept - 1].Record, replacement->second,
                                  row + 1 == FRows.size() ? nullptr : FRows[row + 1].Record)) {
                    FPlacedRecords[current.Place] = nullptr;
                    went.emplace(current.Record->ID, current);
                    continue;
                }
                current.Record = replacement->second;
                FPlacedRecords[current.Place] = current.Record;
                current.Filtered = !FilterFinds(*current.Record);
                // What remains in the map after the loop is exactly what still has to be inserted.
                replacing.erase(replacement);
            }
            FRows[kept++] = current;
        }
        // Cuts off the leftover tail before SortedPlace searches, as a binary search needs every
        // row in order.
        FRows.resize(kept);
        for (const auto& [id, record] : replacing) {
            const auto left = went.find(id);
            std::uint32_t place;
            if (left == went.end()) {
                place = NewPlace(record);
            } else {
                // Takes back the place set to null above, so a row that only moved does not make
                // FPlacedRecords grow.
                place = left->second.Place;
                FPlacedRecords[place] = record;
            }
            FRows.insert(SortedPlace(record),
                         ListRow{record, left != went.end() && left->second.Selected,
                                 !FilterFinds(*record), place});
        }
        // Rows were removed and inserted without touching FVisible, so its positions are stale
        // until this call.
        RebuildVisible();
    });
    return ListChange::Reset;
}

void StockListModel::ApplyFilter(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    ApplyFilter(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString StockListModel::StatusText() const {
    // A filter text counts as filtered even when it happens to hide no row.
    return StatusText(VisibleCount(), !FFilterText.empty());
}

QString StockListModel::StatusText(std::int64_t visibleCount, bool filtered) {
    const QString count = QStringLiteral("Record Count = %1").arg(visibleCount);
    return filtered ? count + QStringLiteral(" (Filtered)") : count;
}

const std::vector<TSortObj>& StockListModel::SortCriteria() const {
    return FSortList.Items;
}

void StockListModel::SetSortMarks(const QIcon& ascending, const QIcon& descending) {
    FSortMarks[0] = ascending;
    FSortMarks[1] = descending;
    emit headerDataChanged(Qt::Horizontal, 0, kStockColumnCount - 1);
}

void StockListModel::SortBy(const std::vector<TSortObj>& criteria) {
    FSortList.Items = criteria;
    // The filtered and selected flags travel with the rows, so no text is searched again; only the
    // positions in FVisible are renewed.
    ResetRows([this] {
        SortRows();
        RebuildVisible();
    });
    emit headerDataChanged(Qt::Horizontal, 0, kStockColumnCount - 1);
}

bool StockListModel::IsRowSelected(int row) const {
    return row >= 0 && row < VisibleCount() &&
           FRows[FVisible[static_cast<std::size_t>(row)]].Selected;
}

// Rows are view rows, clamped to those that exist; with none visible, `last` is -1 and the loop
// does not run. No signal is sent, so SelectionSync can write flags here without being called
// back.
void StockListModel::SetRowsSelected(int firstRow, int lastRow, bool selected) {
    const int first = std::max(firstRow, 0);
    const int last = std::min(lastRow, VisibleCount() - 1);
    for (int row = first; row <= last; ++row) {
        FRows[FVisible[static_cast<std::size_t>(row)]].Selected = selected;
    }
}

// Clears hidden rows as well, which SetRowsSelected cannot reach.
void StockListModel::DeselectAllRows() {
    for (ListRow& row : FRows) {
        row.Selected = false;
    }
}

// Joins neighbouring view rows: selected rows 1, 2, 3 and 7 give {1, 3} and {7, 7}. Rows hidden
// between two visible ones do not break a run.
std::vector<std::pair<int, int>> StockListModel::SelectedRuns() const {
    std::vector<std::pair<int, int>> runs;
    for (int row = 0; row < VisibleCount(); ++row) {
        if (!IsRowSelected(row)) {
            continue;
        }
        if (!runs.empty() && runs.back().second == row - 1) {
            runs.back().second = row;
        } else {
            runs.emplace_back(row, row);
        }
    }
    return runs;
}

// Without criteria the rows keep the order they have. Only FRows is rearranged, so the caller must
// rebuild FVisible afterwards.
void StockListModel::SortRows() {
    if (FSortList.Items.empty() || RowsInOrder()) {
        return;
    }
    // Each row is read from where it stood, a scattered place, so long lists are gathered
    // on all processors.
    FillLaterVector<const TOrmStock*> records(FRows.size());
    ForEachSliceInParallel(FRows.size(), kFilterSliceRows, [&](std::size_t first, std::size_t end) {
        for (std::size_t row = first; row < end; ++row) {
            records[row] = FRows[row].Record;
        }
    });
    const FillLaterVector<std::uint32_t> order = StableSortOrder(records, FSortList);
    ListRows sorted(FRows.size());
    ForEachSliceInParallel(order.size(), kFilterSliceRows, [&](std::size_t first, std::size_t end) {
        for (std::size_t row = first; row < end; ++row) {
            // `order` names where each row stood: {2, 0, 1} puts the old row 2 first. A separate
            // array is filled because writing into FRows would overwrite rows still to be read.
            sorted[row] = FRows[order[row]];
        }
    });
    FRows.swap(sorted);
}

// Equal neighbours count as in order, since a stable sort would leave them as they are.
bool StockListModel::RowsInOrder() const {
    // Each slice compares its rows with the ones after them; a slice stops at the first pair
    // out of order, and the others at their next row once one has found it.
    std::atomic<bool> outOfOrder{false};
    ForEachSliceInParallel(FRows.size(), kFilterSliceRows, [&](std::size_t first, std::size_t end) {
        // Row 0 has nothing before it. A slice starting at row 32768 compares it with row 32767 of
        // the slice before, so the seams between slices are checked too.
        for (std::size_t row = std::max<std::size_t>(first, 1); row < end; ++row) {
            if (outOfOrder.load(std::memory_order_relaxed)) {
                return;
            }
            if (LVSTCompareNodes(FSortList, FRows[row - 1].Record, FRows[row].Record) > 0) {
                outOfOrder.store(true, std::memory_order_relaxed);
                return;
            }
        }
    });
    return !outOfOrder.load();
}

void StockListModel::RebuildVisible() {
    CollectVisible([](const ListRow& row) { return !row.Filtered; });
}

// Calls `visible` once for each row, possibly from several threads, so it may write to its own row
// but to nothing shared. The result is ascending, which the binary searches in ReplaceInPlace and
// InsertRows rely on.
template <typename Visible> void StockListModel::CollectVisible(const Visible& visible) {
    // The rows are taken in pieces on all processors, each piece writing its visible rows'
    // indexes where the piece begins; the pieces' indexes are then moved together.
    const std::size_t pieces = (FRows.size() + kFilterSliceRows - 1) / kFilterSliceRows;
    std::vector<std::size_t> visibleIn(pieces, 0);
    // Sized for every row being visible, so each piece has its own stretch to write to.
    FVisible.resize(FRows.size());
    ForEachSliceInParallel(pieces, 1, [&](std::size_t firstPiece, std::size_t endPiece) {
        for (std::size_t piece = firstPiece; piece < endPiece; ++piece) {
            const std::size_t first = piece * kFilterSliceRows;
            const std::size_t end = std::min(FRows.size(), first + kFilterSliceRows);
            std::size_t at = first;
            for (std::size_t row = first; row < end; ++row) {
                if (visible(FRows[row])) {
                    FVisible[at++] = static_cast<std::uint32_t>(row);
                }
            }
            visibleIn[piece] = at - first;
        }
    });
    // With 70000 rows the pieces begin at 0, 32768 and 65536. If the first two show 100 and 50
    // rows, the second's indexes move to 100 and the third's to 150.
    std::size_t shown = 0;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        const std::size_t first = piece * kFilterSliceRows;
        if (visibleIn[piece] > 0 && shown != first) {
            // Source and target can overlap when few rows are hidden, hence memmove. `shown` never
            // exceeds `first`, so a move cannot overwrite a piece still waiting.
            std::memmove(FVisible.data() + shown, FVisible.data() + first,
                         visibleIn[piece] * sizeof(std::uint32_t));
        }
        shown += visibleIn[piece];
    }
    FVisible.resize(shown);
}
