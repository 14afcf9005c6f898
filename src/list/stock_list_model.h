#pragma once

#include "common/fill_later_vector.h"
#include "list/uSortObj.h"
#include "store/ustock_model.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QLocale>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How a change of a few rows reached the view.
enum class ListChange {
    Repainted, // every changed row kept its place; only its data changed
    Inserted,  // rows came, each inserted where it sorts
    Reset,     // rows moved or went: one reset of the rows
};

// The stock list behind the grid. It keeps one row per record of the window's StockList,
// holding only a pointer to the record and the row's selected and filtered flags; cell texts
// are computed when asked for. The model's rows are the visible (unfiltered) rows in the
// current order. Every change of the row set or order (load, sort, filter) is one model reset
// followed by RowsRearranged(), so a view does one relayout however many rows change.
class StockListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // `sortList` (the window's sort criteria) must outlive the model. `locale` gives the
    // decimal separator of the Quantity column.
    explicit StockListModel(TSortList& sortList, const QLocale& locale = QLocale(),
                            QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The grid's text of one cell, computed from the row's record when the grid asks for it;
    // empty for a row or column that does not exist. Known to the meta-object by this name.
    Q_INVOKABLE QString LVSTGetText(int row, int column) const;
    // Horizontal: the caption, the alignment, and as decoration the sort mark of every
    // column that sorts (none until the view gives the marks).
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // One row per record, in the list's order stably sorted by the criteria; every row
    // visible and unselected. The list must stay unchanged while the model shows it; null
    // clears the model.
    void SetRecords(const TOrmStockList* records);

    // The record behind a visible row; null for a row that does not exist.
    const TOrmStock* GetNodeRecord(int row) const;
    // The visible row of a record of the list; -1 when the filter hides it or it has none.
    int VisibleRowOf(const TOrmStock* record) const;
    // The ID of the first selected row in the current order that is visible, for the commands
    // that act on the one record the user sees; 0 when no visible row is selected.
    std::int64_t GetSelectedID() const;
    // The records of the selected rows in the current order, hidden rows included.
    std::vector<const TOrmStock*> GetSelectedRecords() const;
    // The records of the rows, hidden ones included, for which `wanted` holds, in the current
    // order.
    std::vector<const TOrmStock*>
    RecordsWhere(const std::function<bool(const TOrmStock&)>& wanted) const;

    // Like SetRecords, but each row keeps the selected flag of the row with its ID before, and
    // the filter in force stays.
    void ReplaceRecords(const TOrmStockList* records);
    // Changes a few rows: the rows of the records `leaving` go, and each of `joining` takes its
    // place in the current order, with the selected flag of the leaving row of its ID and hidden
    // when the filter in force does not find it. A record that replaces one of the same ID
    // keeps that row's place while it still sorts there. Costs one pass over the rows, without
    // reading the records of the rows that stay. When every change keeps its row and its
    // visibility, the rows only tell the view that their data changed; when rows only come,
    // they are inserted; otherwise the rows are reset once.
    ListChange ApplyChangedRecords(std::span<const TOrmStock* const> leaving,
                                   std::span<const TOrmStock* const> joining);

    // Hides every row whose SearchText does not contain the text (exact: case-sensitive, byte
    // by byte, blanks kept); an empty text shows every row. Selected flags are kept.
    void ApplyFilter(std::string_view utf8Text);
    void ApplyFilter(const QString& text);
    int VisibleCount() const { return static_cast<int>(FVisible.size()); }
    // "Record Count = %d", with " (Filtered)" while a filter text is in force.
    QString StatusText() const;
    // The same for a count of rows, filtered or not.
    static QString StatusText(std::int64_t visibleCount, bool filtered);

    // The criteria in force, the primary first.
    const std::vector<TSortObj>& SortCriteria() const;
    // Makes `criteria` (the primary first, at most one per column) the criteria in force; all
    // rows, hidden ones included, are then stably sorted by them and the header marks follow.
    void SortBy(const std::vector<TSortObj>& criteria);
    // The pictures the header shows for an ascending and a descending criterion; the view
    // draws them, the list only says which column shows which.
    void SetSortMarks(const QIcon& ascending, const QIcon& descending);

    // Selected flags of visible rows, as mirrored from the view (see SelectionSync).
    bool IsRowSelected(int row) const;
    void SetRowsSelected(int firstRow, int lastRow, bool selected);
    // Clears the selected flag of every row, hidden ones included.
    void DeselectAllRows();
    // The runs of consecutive selected visible rows, as first and last row.
    std::vector<std::pair<int, int>> SelectedRuns() const;

signals:
    // Emitted after every reset of the rows (load, sort, filter), once the view has relaid.
    void RowsRearranged();

private:
    // Plain, so that a list's rows are written once, where they are filled.
    struct ListRow {
        const TOrmStock* Record;
        bool Selected;
        bool Filtered;
        // The row's index in FPlacedRecords.
        std::uint32_t Place;
    };
    using ListRows = FillLaterVector<ListRow>;

    // Makes FRows one row per record, in the list's order, each placed in FPlacedRecords.
    // `selected` tells whether a record's row starts selected.
    template <typename Selected>
    void PlaceRecords(const TOrmStockList* records, const Selected& selected);
    // A new place in FPlacedRecords for a record that joins.
    std::uint32_t NewPlace(const TOrmStock* record);
    // Stably sorts the rows by the criteria in force; rows that stand in order already are
    // left as they are, found by one pass over them.
    void SortRows();
    bool RowsInOrder() const;
    void RebuildVisible();
    // Makes FVisible the indexes of the rows for which visible(row) holds, in order. It is
    // called once for each row, on all processors for a long list, and may set the row's
    // flags.
    template <typename Visible> void CollectVisible(const Visible& visible);
    // Sets each row's filtered flag for the text and makes it the filter in force.
    void FilterRows(std::string_view utf8Text);
    bool FilterFinds(const TOrmStock& record) const;
    // Whether the record sorts between the two (null: no row there) by the criteria in force.
    bool SortsBetween(const TOrmStock* before, const TOrmStock* record,
                      const TOrmStock* after) const;
    // The rows whose record is one of `records` (sorted), in order; found on all processors,
    // as a long list is passed for a few.
    std::vector<std::size_t> RowsOf(std::span<const TOrmStock* const> records) const;
    // The change of ApplyChangedRecords when each joining record takes the row of the leaving
    // one of its ID in place, with the same visibility; false, changing nothing, otherwise.
    bool ReplaceInPlace(std::span<const TOrmStock* const> leaving,
                        std::span<const TOrmStock* const> joining);
    // The place in the current order where a joining record goes: after its equals, and among
    // rows equal by every criterion in ID order.
    ListRows::iterator SortedPlace(const TOrmStock* record);
    // The change of ApplyChangedRecords when rows only come, each told to the view alone.
    void InsertRows(std::span<const TOrmStock* const> joining);
    // Runs `change` on the rows inside one model reset.
    template <typename Change> void ResetRows(Change change);

    TSortList& FSortList;
    std::string FDecimalSeparator;
    QIcon FSortMarks[2];
    // Every row in the current order, hidden ones included.
    ListRows FRows;
    // The rows' records in the order they came (null where a row went), so that the filter
    // reads the records as they lie in memory in whatever order the rows are sorted.
    FillLaterVector<const TOrmStock*> FPlacedRecords;
    // Per place of FPlacedRecords, one bit: whether the filter in force finds its record.
    std::vector<std::uint64_t> FFoundPlaces;
    // Indexes into FRows of the visible rows, in order.
    FillLaterVector<std::uint32_t> FVisible;
    // The filter text in force, as UTF-8; empty when no filter is.
    std::string FFilterText;
};
