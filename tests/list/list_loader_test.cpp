/*
 * Checks the step that reads stock records from the database into a list and hands that list to
 * the model. The loader replaces the list owned by the fixture and reports records, an empty list
 * or a failed read. The model shows rows from that list, so the two are checked together after a
 * load. Sort order lives outside the model's rows and carries over to the next load, while the
 * filter does not.
 */
#include "list/stock_columns.h"
#include "list/stock_list_loader.h"
#include "list/stock_list_model.h"

#include "list_test_records.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class StockListLoaderTest : public ::testing::Test {
protected:
    void Add(const RecordFields& fields) {
        TOrmStock record = MakeStock(fields);
        ASSERT_NE(Store.AddRecord(record), 0) << Store.LastError();
    }

    ListLoad Load(bool showInactive) {
        return LoadStockList(Store, showInactive, StockList, Model);
    }

    // Declared first and so destroyed last, after the store that has its file open in this
    // directory.
    TempDir Dir;
    TDataMan Store{Dir.File("stock.db")};
    std::unique_ptr<TOrmStockList> StockList;
    TSortList SortList;
    StockListModel Model{SortList};
};

} // namespace

TEST_F(StockListLoaderTest, LoadsActiveOrAllRecordsInSortOrderAndClearsTheFilter) {
    Add({.SerialNo = "B", .IsActive = true});
    Add({.SerialNo = "C", .IsActive = false});
    Add({.SerialNo = "A", .IsActive = true});
    Add({.SerialNo = "B", .Technology = "first B in the store", .IsActive = true});

    // With no sort set, rows come in the store's order, and the inactive record 2 is left out.
    auto load = Load(false);
    EXPECT_EQ(load.Outcome, LoadOutcome::Records);
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{1, 3, 4}));

    Model.SortBy({TSortObj(colSerialNo, TSortState::soAscending)});
    Model.ApplyFilter(std::string_view("B"));
    // The filter on B would hide records 2 and 3, so four rows show that the load lifted it, while
    // the sort by serial set before is applied again.
    load = Load(true);
    EXPECT_EQ(load.Outcome, LoadOutcome::Records);
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{3, 1, 4, 2}))
        << "sorted by serial, equal serials in the store's order, the filter not applied";
    EXPECT_EQ(Model.StatusText(), QStringLiteral("Record Count = 4"));
    EXPECT_EQ(Model.data(Model.index(3, colActive)).toString(), QStringLiteral("N"));
    EXPECT_EQ(StockList->size(), 4u);
}

TEST_F(StockListLoaderTest, ReportsAnEmptyListAndAFailedRead) {
    Add({.SerialNo = "inactive", .IsActive = false});
    ASSERT_EQ(Load(true).Outcome, LoadOutcome::Records);

    const auto empty = Load(false);
    EXPECT_EQ(empty.Outcome, LoadOutcome::Empty);
    EXPECT_EQ(Model.rowCount(), 0);
    // An empty result still has a list object, which tells it apart from the failed read below,
    // where the pointer is null.
    ASSERT_TRUE(StockList);
    EXPECT_TRUE(StockList->empty());

    // A second connection drops the table while the store stays open, so the next read fails
    // although the database file is still there.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Dir.File("stock.db").c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "DROP TABLE Stock", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    const auto failed = Load(true);
    EXPECT_EQ(failed.Outcome, LoadOutcome::NoList);
    EXPECT_NE(failed.Error.find("Stock"), std::string::npos) << failed.Error;
    EXPECT_FALSE(StockList);
    // The model must let go of its rows along with the list, since they would otherwise refer to
    // records that no longer exist.
    EXPECT_EQ(Model.rowCount(), 0);
}
