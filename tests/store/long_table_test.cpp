#include "store/uData.h"

#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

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

} // namespace

TEST_F(LongTableTest, ReadsEveryRowOnceInStoreOrderWhateverTheCondition) {
    struct MarkCase {
        const char* Name;
        std::string Where;
        std::vector<BoundValue> Values;
        std::string Probed;
    };
    const MarkCase cases[] = {
        {"every row", "", {}, "1"},
        {"the active rows", "IsActive=?", {std::int64_t{1}}, "IsActive=1"},
        {"a text in the store's collation", "SerialNo=?", {std::string("s123")}, "ID=123"},
        {"rows near the ends and a range edge",
         "ID<? OR ID>? OR ID BETWEEN ? AND ?",
         {std::int64_t{3}, std::int64_t{kLongTableRows - 2}, std::int64_t{65530},
          std::int64_t{65545}},
         "ID<3 OR ID>" + std::to_string(kLongTableRows - 2) + " OR ID BETWEEN 65530 AND 65545"},
    };
    TDataMan store(DbPath());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const auto records = store.RetrieveRecords(test.Where, test.Values);
        ASSERT_TRUE(records) << store.LastError();
        ExpectRecordsOf(*records, ProbedIds(test.Probed));
    }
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
    writer.Exec("ROLLBACK;");
}

TEST_F(LongTableTest, AStoreInWalModeReadsTheSame) {
    {
        SqliteProbe probe(DbPath());
        probe.Exec("PRAGMA journal_mode=WAL;");
    }
    TDataMan store(DbPath());
    const auto records = store.RetrieveRecords("IsActive=?", {std::int64_t{1}});
    ASSERT_TRUE(records) << store.LastError();
    ExpectRecordsOf(*records, ProbedIds("IsActive=1"));
}
