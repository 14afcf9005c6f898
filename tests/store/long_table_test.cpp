#include "store/uData.h"

#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Enough rows that the store reads the table in ID ranges on several connections.
constexpr int kLongTableRows = 300000;

// A long table filled behind the store's back: IDs 1 to kLongTableRows with every seventh
// deleted, every tenth inactive, serial numbers "S<ID>", notes with a line break, and a
// quantity of ID ten-thousandths.
class LongTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        TDataMan{DbPath()};
        SqliteProbe probe(DbPath());
        probe.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(kLongTableRows) +
                   ") INSERT INTO Stock (ID, SerialNo, MaterialNo, Notes, IsActive, PrintFlag, "
                   "Quantity) SELECT i, 'S' || i, 'M', 'line' || char(13, 10) || i, i % 10 <> 0, "
                   "1, i / 10000.0 FROM n; DELETE FROM Stock WHERE ID % 7 = 0;");
    }

    std::string DbPath() const { return Dir.File("stock.db"); }

    // The IDs the probe finds for the condition, in ID order.
    std::vector<std::int64_t> ProbedIds(const std::string& condition) {
        std::vector<std::int64_t> ids;
        SqliteProbe probe(DbPath());
        for (const auto& id :
             probe.Column("SELECT ID FROM Stock WHERE " + condition + " ORDER BY ID")) {
            ids.push_back(std::stoll(id));
        }
        return ids;
    }

    TempDir Dir;
};

// Checks that the records are those with the IDs, in that order, each holding its own fields.
void ExpectRecordsOf(const TOrmStockList& records, const std::vector<std::int64_t>& ids) {
    ASSERT_EQ(records.size(), ids.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TOrmStock& record = records[i];
        ASSERT_EQ(record.ID, ids[i]) << "at " << i;
        ASSERT_EQ(record.SerialNo(), "S" + std::to_string(record.ID));
        ASSERT_EQ(record.Notes(), "line\r\n" + std::to_string(record.ID));
        ASSERT_EQ(record.IsActive, record.ID % 10 != 0);
        ASSERT_EQ(record.Quantity, record.ID);
    }
}

// The rows a visit hands over, joined.
TOrmStockList Visited(TDataMan& store, StockRows rows) {
    TOrmStockList visited;
    EXPECT_TRUE(store.VisitRecords(rows, [&visited](TOrmStockList& batch) {
        for (auto& record : batch) {
            visited.push_back(std::move(record));
        }
        return true;
    })) << store.LastError();
    return visited;
}

} // namespace

TEST_F(LongTableTest, ReadsEveryRowOnceInStoreOrderWhateverTheCondition) {
    struct RowsCase {
        const char* Name;
        StockRows Rows;
        std::string Probed;
    };
    const RowsCase cases[] = {
        {"every row", StockRows::All, "1"},
        {"the active rows", StockRows::Active, "IsActive=1"},
        {"the inactive rows", StockRows::Inactive, "IsActive=0"},
    };
    TDataMan store(DbPath());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const auto records = store.RetrieveRecords(test.Rows);
        ASSERT_TRUE(records) << store.LastError();
        ExpectRecordsOf(*records, ProbedIds(test.Probed));
        ExpectRecordsOf(Visited(store, test.Rows), ProbedIds(test.Probed));
    }
}

TEST_F(LongTableTest, ReadsRowsByIdNearTheEndsAndARangeEdge) {
    TDataMan store(DbPath());
    std::vector<std::int64_t> named = {kLongTableRows, 3, 1, 2, kLongTableRows - 1, 3};
    for (std::int64_t id = 65530; id <= 65545; ++id) {
        named.push_back(id);
    }
    const auto records = store.RetrieveRecordsByIds(named);
    ASSERT_TRUE(records) << store.LastError();
    ExpectRecordsOf(*records, ProbedIds("ID<4 OR ID>" + std::to_string(kLongTableRows - 2) +
                                        " OR ID BETWEEN 65530 AND 65545"));
}

TEST_F(LongTableTest, AVisitHoldsAFewBatchesAndStopsWhenTheVisitorSays) {
    TDataMan store(DbPath());
    std::size_t batches = 0;
    std::size_t largest = 0;
    EXPECT_FALSE(store.VisitRecords(StockRows::All, [&](TOrmStockList& batch) {
        largest = std::max(largest, batch.size());
        return ++batches < 3;
    }));
    EXPECT_EQ(batches, 3u);
    EXPECT_TRUE(store.LastError().empty()) << store.LastError();
    EXPECT_LT(largest, static_cast<std::size_t>(kLongTableRows) / 4);
    // The visit's read has ended: another connection can write.
    SqliteProbe(DbPath()).Exec("DELETE FROM Stock WHERE ID = 1");
    ExpectRecordsOf(Visited(store, StockRows::All), ProbedIds("1"));
}

TEST_F(LongTableTest, ARecordAddedInAnOpenTransactionIsReadBack) {
    TDataMan store(DbPath());
    ASSERT_TRUE(store.BeginTransaction());
    TOrmStock added;
    added.SetSerialNo("added");
    ASSERT_GT(store.AddRecord(added), kLongTableRows);
    const auto records = store.RetrieveRecords();
    ASSERT_TRUE(records);
    EXPECT_EQ(records->back().ID, added.ID);
    EXPECT_EQ(records->back().SerialNo(), "added");
    EXPECT_TRUE(store.RollbackTransaction());
}

TEST_F(LongTableTest, ReadsWhileAnotherConnectionHoldsItsWriteUncommitted) {
    TDataMan store(DbPath());
    SqliteProbe writer(DbPath());
    writer.Exec("BEGIN IMMEDIATE; DELETE FROM Stock WHERE ID < 1000;");
    const auto records = store.RetrieveRecords();
    ASSERT_TRUE(records) << store.LastError();
    ExpectRecordsOf(*records, ProbedIds("1"));
    EXPECT_EQ(records->front().ID, 1);
    ExpectRecordsOf(Visited(store, StockRows::All), ProbedIds("1"));
    writer.Exec("ROLLBACK;");
}

TEST_F(LongTableTest, AStoreInWalModeReadsTheSame) {
    {
        SqliteProbe probe(DbPath());
        probe.Exec("PRAGMA journal_mode=WAL;");
    }
    TDataMan store(DbPath());
    const auto records = store.RetrieveRecords(StockRows::Active);
    ASSERT_TRUE(records) << store.LastError();
    ExpectRecordsOf(*records, ProbedIds("IsActive=1"));
    ExpectRecordsOf(Visited(store, StockRows::Active), ProbedIds("IsActive=1"));
}
