// The cases every store behind the data manager passes alike, run against each kind of store.

#include "store_contract.h"

#include <gtest/gtest.h>

namespace {

const StoreKind kSqliteStore{"Sqlite", [](const std::string& folder) {
                                 return std::make_unique<TDataMan>(folder + "/stock.db");
                             }};

} // namespace

INSTANTIATE_TEST_SUITE_P(Sqlite, StockStoreContract, ::testing::Values(kSqliteStore),
                         StockStoreContract::KindName);

TEST_P(StockStoreContract, LookupsRefuseWhatIsNotATextColumn) {
    TDataMan& store = Store();
    std::vector<std::string> values{"stale"};
    EXPECT_FALSE(store.LoadLookup(TOrmStock::kTableName, "Module; DROP TABLE Stock", &values));
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_FALSE(store.LoadLookup(TOrmStock::kTableName, "Quantity", &values));
    EXPECT_FALSE(store.LoadLookup(nullptr, "Module", &values));
    EXPECT_FALSE(store.LoadLookup(TOrmStock::kTableName, "Module", nullptr));
    EXPECT_TRUE(store.RetrieveRecords());
}

TEST_P(StockStoreContract, RetrieveRecordGivesAnEmptyRecordWhenThereIsNone) {
    TDataMan& store = Store();
    TOrmStock record = MakeRecord("kept");
    const auto id = store.AddRecord(record);
    TOrmStock gone = MakeRecord("gone");
    ASSERT_TRUE(store.DeleteRecord(store.AddRecord(gone)));

    EXPECT_EQ(store.RetrieveRecord(id).SerialNo(), "kept");
    for (const std::int64_t missing : {std::int64_t{0}, std::int64_t{-1}, gone.ID}) {
        const TOrmStock found = store.RetrieveRecord(missing);
        EXPECT_EQ(found.ID, 0) << missing;
        EXPECT_EQ(found.SerialNo(), "") << missing;
    }
}

TEST_P(StockStoreContract, AddRecordPicksNewIdsThatAreNeverReused) {
    TDataMan& store = Store();
    TOrmStock first = MakeRecord("a");
    first.ID = 5;
    EXPECT_EQ(store.AddRecord(first), 1);
    EXPECT_EQ(first.ID, 1);
    TOrmStock second = MakeRecord("b");
    TOrmStock third = MakeRecord("c");
    store.AddRecord(second);
    store.AddRecord(third);
    ASSERT_TRUE(store.DeleteRecord(third.ID));
    ASSERT_TRUE(store.DeleteRecord(second.ID));
    TOrmStock next = MakeRecord("d");
    EXPECT_EQ(store.AddRecord(next), 4);
}

TEST_P(StockStoreContract, UpdateRecordWritesAllOrOnlyTheNamedColumns) {
    TDataMan& store = Store();
    TOrmStock record = MakeRecord("s1");
    record.SetNotes("stored");
    store.AddRecord(record);

    record.SetNotes("changed in memory");
    record.IsActive = false;
    ASSERT_TRUE(store.UpdateRecord(record, {"IsActive"}));
    TOrmStock stored = store.RetrieveRecord(record.ID);
    EXPECT_FALSE(stored.IsActive);
    EXPECT_EQ(stored.Notes(), "stored");

    record.SetTechnology("T");
    record.Quantity = 5;
    ASSERT_TRUE(store.UpdateRecord(record));
    stored = store.RetrieveRecord(record.ID);
    EXPECT_EQ(stored.Notes(), "changed in memory");
    EXPECT_EQ(stored.Technology(), "T");
    EXPECT_EQ(stored.LocalDescr(), "T: ");
    EXPECT_EQ(stored.Quantity, 5);

    EXPECT_FALSE(store.UpdateRecord(record, {"NoSuchColumn"}));
    TOrmStock unsaved;
    EXPECT_FALSE(store.UpdateRecord(unsaved));
    unsaved.ID = 999;
    EXPECT_FALSE(store.UpdateRecord(unsaved)) << "no row has that ID";
    EXPECT_FALSE(store.DeleteRecord(999));
}

TEST_P(StockStoreContract, ASavepointUndoesOneStepInsideATransaction) {
    TDataMan& store = Store();
    ASSERT_TRUE(store.BeginTransaction());
    TOrmStock kept = MakeRecord("kept");
    TOrmStock undone = MakeRecord("undone");
    ASSERT_TRUE(store.Savepoint("row"));
    store.AddRecord(kept);
    ASSERT_TRUE(store.ReleaseSavepoint("row"));
    ASSERT_TRUE(store.Savepoint("row"));
    store.AddRecord(undone);
    ASSERT_TRUE(store.RollbackToSavepoint("row"));
    ASSERT_TRUE(store.CommitTransaction());
    EXPECT_FALSE(store.Savepoint("x; DROP TABLE Stock"));

    auto records = store.RetrieveRecords();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->front().SerialNo(), "kept");
}
