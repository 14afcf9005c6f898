// A few rows of the list changed in place, as another copy's changes arrive: each takes its
// place in the current order, keeps its selected flag and meets the filter in force, and the
// rows that did not change stay as they were.

#include "list/stock_columns.h"
#include "list/stock_list_model.h"

#include "list_test_records.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <deque>
#include <gtest/gtest.h>

namespace {

// The IDs come in the list's sort order, not in the order of selecting, and include selected
// records that the filter hides.
std::vector<std::int64_t> SelectedIds(const StockListModel& model) {
    std::vector<std::int64_t> ids;
    for (const TOrmStock* record : model.GetSelectedRecords()) {
        ids.push_back(record->ID);
    }
    return ids;
}

// Holds five records whose serials sort them as 4, 2, 5, 3, 1. The sort entry is added after the
// model has been built on Sort, so it takes effect because SetRecords comes after it. Sort, List
// and Arrived are declared before the model and so outlive it, as the model refers to records by
// address.
class ListLiveRowsTest : public ::testing::Test {
protected:
    ListLiveRowsTest() {
        Sort.Items.emplace_back(colSerialNo, TSortState::soAscending);
        Model.SetRecords(&List);
    }

    // Gives the address of the record within List, because the model is told which record leaves
    // by pointer; a copy with the same ID would not do. Null if the ID is not in List.
    const TOrmStock* InList(std::int64_t id) const {
        for (const TOrmStock& record : List) {
            if (record.ID == id) {
                return &record;
            }
        }
        return nullptr;
    }
    // Stands for a record newly read from the store: it may repeat an ID from List but is a
    // separate object.
    const TOrmStock* Fresh(const RecordFields& fields) {
        Arrived.push_back(MakeStock(fields));
        return &Arrived.back();
    }
    // Needs a row that is showing, so the tests select before they set a filter. The row is passed
    // twice as the first and last of a range of one.
    void SelectId(std::int64_t id) {
        const int row = Model.VisibleRowOf(InList(id));
        ASSERT_GE(row, 0);
        Model.SetRowsSelected(row, row, true);
    }

    TOrmStockList List = MakeStockList({{.ID = 1, .SerialNo = "E"},
                                        {.ID = 2, .SerialNo = "B"},
                                        {.ID = 3, .SerialNo = "D"},
                                        {.ID = 4, .SerialNo = "A"},
                                        {.ID = 5, .SerialNo = "C"}});
    // A deque keeps its elements in place when more are added at the end, so pointers handed out
    // by earlier Fresh calls stay valid; a vector could move them.
    std::deque<TOrmStock> Arrived;
    TSortList Sort;
    StockListModel Model{Sort};
};

TEST_F(ListLiveRowsTest, EachChangeTakesItsPlaceInTheOrderAndTheOthersStay) {
    // An edit is a record that leaves together with one of the same ID that joins. Leaving names
    // IDs in List, and Shown gives the visible IDs from top to bottom.
    struct Case {
        const char* Change;
        std::vector<std::int64_t> Leaving;
        std::vector<RecordFields> Joining;
        std::vector<std::int64_t> Shown;
        // Reset is the general answer, for a row that moves or goes. The cases name the two
        // cheaper ones: Repainted when an edited row keeps its place, Inserted when rows are only
        // added.
        ListChange How = ListChange::Reset;
    };
    const Case cases[] = {
        {"an edit that keeps the order",
         {2},
         {{.ID = 2, .SerialNo = "B", .Notes = "new"}},
         {4, 2, 5, 3, 1},
         ListChange::Repainted},
        {"an edit that moves the row", {2}, {{.ID = 2, .SerialNo = "Z"}}, {4, 5, 3, 1, 2}},
        {"a deleted row", {3}, {}, {4, 2, 5, 1}},
        {"an added row",
         {},
         {{.ID = 6, .SerialNo = "BB"}},
         {4, 2, 6, 5, 3, 1},
         ListChange::Inserted},
        {"an added row equal to one before it",
         {},
         {{.ID = 6, .SerialNo = "B"}},
         {4, 2, 6, 5, 3, 1},
         ListChange::Inserted},
        {"two added rows, at the start and at the end",
         {},
         {{.ID = 7, .SerialNo = "0"}, {.ID = 6, .SerialNo = "F"}},
         {7, 4, 2, 5, 3, 1, 6},
         ListChange::Inserted},
        {"two at once", {1, 4}, {{.ID = 1, .SerialNo = "A"}}, {1, 2, 5, 3}},
    };
    // The model keeps its promises to views through every change; a broken one ends the program.
    QAbstractItemModelTester tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const Case& change : cases) {
        SCOPED_TRACE(change.Change);
        // Each case starts again from List. This call comes before the spies are made, so its own
        // signals are not counted.
        Model.SetRecords(&List);
        std::vector<const TOrmStock*> leaving;
        for (const std::int64_t id : change.Leaving) {
            leaving.push_back(InList(id));
        }
        std::vector<const TOrmStock*> joining;
        for (const RecordFields& fields : change.Joining) {
            joining.push_back(Fresh(fields));
        }
        QSignalSpy resets(&Model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&Model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&Model, &QAbstractItemModel::rowsInserted);
        EXPECT_EQ(Model.ApplyChangedRecords(leaving, joining), change.How);
        EXPECT_EQ(resets.count(), change.How == ListChange::Reset ? 1 : 0);
        EXPECT_EQ(changed.count(), change.How == ListChange::Repainted ? 1 : 0);
        // Each added row is announced by itself: the two rows at opposite ends of the list give
        // two signals.
        EXPECT_EQ(inserted.count(),
                  change.How == ListChange::Inserted ? static_cast<int>(joining.size()) : 0);
        EXPECT_EQ(VisibleIds(Model), change.Shown);
        // The row must hold the joining object itself and not the old record with the same ID.
        for (const TOrmStock* record : joining) {
            EXPECT_EQ(Model.GetNodeRecord(Model.VisibleRowOf(record)), record);
        }
    }
}

TEST_F(ListLiveRowsTest, AChangedRowKeepsItsSelectionWhereverItGoes) {
    SelectId(2);
    SelectId(3);
    const TOrmStock* moved = Fresh({.ID = 2, .SerialNo = "Z"});
    const TOrmStock* leaving[] = {InList(2)};
    // Serial Z sends record 2 from the second row to the last, and its selected flag goes with it.
    // The selection therefore reads 3, 2 although 2 was selected first.
    Model.ApplyChangedRecords(leaving, std::span(&moved, 1));
    EXPECT_EQ(SelectedIds(Model), (std::vector<std::int64_t>{3, 2}));
    EXPECT_TRUE(Model.IsRowSelected(Model.VisibleRowOf(moved)));
}

TEST_F(ListLiveRowsTest, AddedRowsLeaveTheSelectionAndTheFilterAsTheyWere) {
    SelectId(5);
    // Record 5 alone holds a C, so it is the one row showing.
    Model.ApplyFilter(std::string_view("C"));
    const TOrmStock* found = Fresh({.ID = 6, .SerialNo = "AC"});
    const TOrmStock* hidden = Fresh({.ID = 7, .SerialNo = "AB"});
    const TOrmStock* joining[] = {found, hidden};
    // The answer is Inserted though one of the two new rows stays hidden. AC lands above the
    // selected row, which moves from row 0 to row 1 and must take its flag along.
    EXPECT_EQ(Model.ApplyChangedRecords({}, joining), ListChange::Inserted);
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{6, 5}));
    EXPECT_EQ(SelectedIds(Model), std::vector<std::int64_t>{5});
    EXPECT_TRUE(Model.IsRowSelected(1));
    // An empty text lifts the filter. Record 7 then appears at its sorted place, so a hidden row
    // is kept in order too.
    Model.ApplyFilter(std::string_view());
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{4, 7, 6, 2, 5, 3, 1}));
}

TEST_F(ListLiveRowsTest, TheFilterInForceMeetsEveryRowThatArrives) {
    Model.ApplyFilter(std::string_view("X"));
    EXPECT_TRUE(VisibleIds(Model).empty());
    const TOrmStock* found = Fresh({.ID = 6, .SerialNo = "X1"});
    const TOrmStock* hidden = Fresh({.ID = 7, .SerialNo = "Y"});
    // Record 3 did not meet the filter before; its new notes do, so an edit can bring a hidden row
    // into view. It sorts as D, ahead of X1.
    const TOrmStock* nowFound = Fresh({.ID = 3, .SerialNo = "D", .Notes = "X"});
    const TOrmStock* joining[] = {found, hidden, nowFound};
    const TOrmStock* leaving[] = {InList(3)};
    Model.ApplyChangedRecords(leaving, joining);
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{3, 6}));
    EXPECT_EQ(Model.StatusText(), "Record Count = 2 (Filtered)");
}

TEST_F(ListLiveRowsTest, ANewListKeepsTheSelectionByIdAndTheFilter) {
    SelectId(5);
    SelectId(1);
    Model.ApplyFilter(std::string_view("C"));
    const TOrmStockList next = MakeStockList(
        {{.ID = 1, .SerialNo = "E"}, {.ID = 5, .SerialNo = "CC"}, {.ID = 8, .SerialNo = "AC"}});
    // Unlike the flags of rows passed as changes, these have to be matched by ID across two
    // separate lists. Record 5 keeps its flag with a new serial, and record 1 keeps it although
    // the filter hides it; record 8 is new and unselected.
    Model.ReplaceRecords(&next);
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{8, 5}));
    EXPECT_EQ(SelectedIds(Model), (std::vector<std::int64_t>{5, 1}));
    EXPECT_EQ(Model.StatusText(), "Record Count = 2 (Filtered)");
}

} // namespace

// Runs a repaint, a move, a removal and an insertion before the first search, so text remembered
// from the old records would show up as wrong matches. Records 3 and 5 hold X at the start, while
// their successors do not.
TEST_F(ListLiveRowsTest, ALaterFilterSearchesTheRecordsTheRowsHoldNow) {
    // The records that go hold the text searched for; the rows that stay or come in their
    // place must be found by their own records, in whatever order the rows are sorted.
    for (TOrmStock& record : List) {
        if (record.ID == 3 || record.ID == 5) {
            record.SetNotes("X");
        }
    }
    // Leaving records are looked up in List, which keeps the original objects. An ID can therefore
    // leave once here: after its record has been replaced, InList would still give the old one.
    const auto apply = [this](std::vector<std::int64_t> leavingIds,
                              std::vector<RecordFields> joiningFields) {
        std::vector<const TOrmStock*> leaving;
        for (const std::int64_t id : leavingIds) {
            leaving.push_back(InList(id));
        }
        std::vector<const TOrmStock*> joining;
        for (const RecordFields& fields : joiningFields) {
            joining.push_back(Fresh(fields));
        }
        return Model.ApplyChangedRecords(leaving, joining);
    };
    EXPECT_EQ(apply({2}, {{.ID = 2, .SerialNo = "B", .Notes = "X"}}), ListChange::Repainted);
    EXPECT_EQ(apply({5}, {{.ID = 5, .SerialNo = "Z"}}), ListChange::Reset);
    EXPECT_EQ(apply({3}, {}), ListChange::Reset);
    EXPECT_EQ(apply({}, {{.ID = 6, .SerialNo = "X6"}}), ListChange::Inserted);

    Model.ApplyFilter(std::string_view("X"));
    // Record 2 is found by its new notes and 6 by its serial. Record 5 lost its X with the edit,
    // and 3 is gone.
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{2, 6}));
    // Sorting again keeps the filter and turns the two matches round, after which each row must
    // still be searched by its own record.
    Model.SortBy({TSortObj(colSerialNo, TSortState::soDescending)});
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{6, 2}));
    Model.ApplyFilter(std::string_view("Z"));
    EXPECT_EQ(VisibleIds(Model), std::vector<std::int64_t>{5});
    Model.ApplyFilter(std::string_view());
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{5, 6, 1, 2, 4}));
}
