/*
 * Checks how TDataMan creates, completes, reads and writes the Stock table in an SQLite file. The
 * tests work from two sides: what the store wrote is looked at with raw SQL through SqliteProbe,
 * and schemas, rows or triggers planted by the probe have to be handled by the store. Both may
 * have the same file open at once, so the store also meets changes made under it. Each test starts
 * in a new folder, so on a new table the IDs count from 1 and are named directly.
 */
#include "store/uData.h"

#include "store_contract.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

namespace {

// SQLite keeps the text of a CREATE TABLE statement in sqlite_master, so comparing with this
// string covers the order, types and collations of the columns and even the spacing.
const char* const kCreateStatement =
    "CREATE TABLE Stock(ID INTEGER PRIMARY KEY AUTOINCREMENT, SerialNo TEXT COLLATE SYSTEMNOCASE, "
    "MaterialNo TEXT COLLATE SYSTEMNOCASE, Technology TEXT COLLATE SYSTEMNOCASE, Module TEXT "
    "COLLATE SYSTEMNOCASE, LocalDescr TEXT COLLATE SYSTEMNOCASE, DOPDescr TEXT COLLATE "
    "SYSTEMNOCASE, Notes TEXT COLLATE SYSTEMNOCASE, IsActive INTEGER, PrintFlag INTEGER, "
    "Quantity FLOAT)";

// The order of the records is kept, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::int64_t> IdsOf(const TOrmStockList& records) {
    std::vector<std::int64_t> ids;
    for (const auto& record : records) {
        ids.push_back(record.ID);
    }
    return ids;
}

class DataManTest : public ::testing::Test {
protected:
    std::string DbPath() const { return Dir.File("stock.db"); }

    TempDir Dir;
};

} // namespace

TEST_F(DataManTest, FirstStartCreatesTheTableExactly) {
    { TDataMan store(DbPath()); }
    SqliteProbe probe(DbPath());
    EXPECT_EQ(probe.Value("SELECT sql FROM sqlite_master WHERE name='Stock'"), kCreateStatement);
    // The store makes only Stock; SQLite adds sqlite_sequence by itself to remember the last ID of
    // an AUTOINCREMENT table.
    EXPECT_EQ(probe.Column("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
              (std::vector<std::string>{"Stock", "sqlite_sequence"}));
    EXPECT_EQ(probe.Value("PRAGMA page_size"), "4096");
    EXPECT_EQ(probe.Value("SELECT count(*) FROM sqlite_master WHERE type='index'"), "0");
    EXPECT_EQ(probe.Value("PRAGMA user_version"), "0");
}

TEST_F(DataManTest, AFileThatIsNotADatabaseIsRefusedAndLeftAlone) {
    // The file must not be empty: SQLite takes a file of zero bytes for a new database, whereas
    // 5000 bytes without its header are refused.
    const std::string garbage(5000, 'x');
    WriteTextFile(DbPath(), garbage);
    try {
        TDataMan store(DbPath());
        FAIL() << "opening succeeded";
    } catch (const StoreOpenError& error) {
        EXPECT_EQ(error.Code, 26);
        EXPECT_NE(std::string(error.what()).find(DbPath()), std::string::npos);
    }
    // A refused file keeps its content, so a wrong path given to the program does not cost the
    // user another file.
    EXPECT_EQ(ReadTextFile(DbPath()), garbage);
}

TEST_F(DataManTest, ADirectoryInPlaceOfTheFileIsRefused) {
    std::filesystem::create_directory(DbPath());
    EXPECT_THROW(TDataMan store(DbPath()), StoreOpenError);
}

TEST_F(DataManTest, OpeningACompleteTableWritesNothing) {
    { TDataMan store(DbPath()); }
    const std::string before = ReadTextFile(DbPath());
    { TDataMan store(DbPath()); }
    // The bytes include the change counter in SQLite's header, so even a write that left the table
    // looking the same would be noticed.
    EXPECT_TRUE(ReadTextFile(DbPath()) == before) << "opening wrote to the file";
}

TEST_F(DataManTest, AnIncompleteTableIsCompletedAndOldRowsReadAsDefaults) {
    {
        SqliteProbe probe(DbPath());
        // The table name is in lower case, PrintFlag and Quantity are absent, and Extra is a
        // column the store does not know. Opening has to find this table and not create a second
        // one.
        probe.Exec("CREATE TABLE stock(ID INTEGER PRIMARY KEY AUTOINCREMENT, SerialNo TEXT, "
                   "MaterialNo TEXT, Technology TEXT, Module TEXT, LocalDescr TEXT, DOPDescr TEXT, "
                   "Notes TEXT, IsActive INTEGER, Extra BLOB);"
                   "INSERT INTO stock(SerialNo, IsActive, Extra) VALUES ('old', 1, x'00');"
                   "INSERT INTO stock(SerialNo) VALUES (NULL);");
    }
    TDataMan store(DbPath());
    auto records = store.RetrieveRecords();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].SerialNo(), "old");
    EXPECT_FALSE((*records)[0].PrintFlag);
    EXPECT_EQ((*records)[0].Quantity, 0);
    // A NULL text reads as an empty string and a NULL flag as false, so callers need not tell NULL
    // apart.
    EXPECT_EQ((*records)[1].SerialNo(), "");
    EXPECT_FALSE((*records)[1].IsActive);

    SqliteProbe probe(DbPath());
    // Columns are numbered from 0, so ID to IsActive take 0 to 8 and Extra is 9. The added ones
    // follow it because SQLite appends new columns at the end; Extra stays where it was.
    EXPECT_EQ(probe.Column("SELECT name FROM pragma_table_info('Stock') WHERE cid >= 9"),
              (std::vector<std::string>{"Extra", "PrintFlag", "Quantity"}));
}

TEST_F(DataManTest, CompletionFindsColumnsInAnyCaseAndAddsEachWithItsTypeAndCollation) {
    {
        SqliteProbe probe(DbPath());
        // SQLite treats column names that differ only in case as the same and refuses to add such
        // a duplicate, so completion must recognise these three in their odd spelling.
        probe.Exec("CREATE TABLE STOCK(id INTEGER PRIMARY KEY AUTOINCREMENT, serialno TEXT, "
                   "ISACTIVE INTEGER);"
                   "INSERT INTO STOCK(serialno, ISACTIVE) VALUES ('old', 1);");
    }
    TDataMan store(DbPath());
    const TOrmStock old = store.RetrieveRecord(1);
    EXPECT_EQ(old.SerialNo(), "old");
    EXPECT_TRUE(old.IsActive);

    SqliteProbe probe(DbPath());
    // The three old columns keep their spelling and place, and the eight missing ones follow in
    // the order they have in kCreateStatement.
    EXPECT_EQ(probe.Column("SELECT name || ' ' || type FROM pragma_table_info('Stock')"),
              (std::vector<std::string>{"id INTEGER", "serialno TEXT", "ISACTIVE INTEGER",
                                        "MaterialNo TEXT", "Technology TEXT", "Module TEXT",
                                        "LocalDescr TEXT", "DOPDescr TEXT", "Notes TEXT",
                                        "PrintFlag INTEGER", "Quantity FLOAT"}));
    // The collation is kept only in the table's statement, which every added column extends.
    const std::string schema = probe.Value("SELECT sql FROM sqlite_master WHERE name='STOCK'");
    for (const char* added :
         {"MaterialNo TEXT COLLATE SYSTEMNOCASE", "Technology TEXT COLLATE SYSTEMNOCASE",
          "Module TEXT COLLATE SYSTEMNOCASE", "LocalDescr TEXT COLLATE SYSTEMNOCASE",
          "DOPDescr TEXT COLLATE SYSTEMNOCASE", "Notes TEXT COLLATE SYSTEMNOCASE"}) {
        EXPECT_NE(schema.find(added), std::string::npos) << added << " in " << schema;
    }
}

TEST_F(DataManTest, LookupsAreDistinctTrimmedAndInCollationOrder) {
    TDataMan store(DbPath());
    {
        SqliteProbe probe(DbPath());
        probe.Exec("INSERT INTO Stock(Technology, Module) VALUES ('b', 'x'), ('A', ' x'), "
                   "('a', NULL), (NULL, NULL), ('', ''), (' c ', NULL), "
                   "(NULL, char(9, 10, 13) || 'y' || char(127) || 'z' || char(1, 31, 32))");
    }
    std::vector<std::string> technologies;
    ASSERT_TRUE(store.LoadLookup(TOrmStock::kTableName, "Technology", &technologies));
    // Seven rows give three values: NULL and '' are left out, and 'A' and 'a' are one value under
    // the collation.
    ASSERT_EQ(technologies.size(), 3u);
    // Sorting goes by the stored text and trimming comes afterwards: ' c ' starts with a blank,
    // which sorts before the letters, so "c" stands ahead of "A" and "b".
    EXPECT_EQ(technologies[0], "c");
    // Which spelling stands for a group of equal values is not fixed, so either is accepted.
    EXPECT_TRUE(technologies[1] == "A" || technologies[1] == "a") << technologies[1];
    EXPECT_EQ(technologies[2], "b");

    // Every code from 0 to 32 is trimmed at both ends, not only the blank; DEL (127) inside stays.
    std::vector<std::string> modules;
    ASSERT_TRUE(store.LoadLookup(TOrmStock::kTableName, "Module", &modules));
    // Duplicates are also judged before trimming: ' x' and 'x' are two stored values and both come
    // out as "x". The value that starts with code 9 sorts ahead of the one that starts with a
    // blank (32).
    EXPECT_EQ(modules, (std::vector<std::string>{"y\x7F"
                                                 "z",
                                                 "x", "x"}));
}

TEST_F(DataManTest, ALookupTellsAColumnWithoutValuesFromAFailedRead) {
    TDataMan store(DbPath());
    // The list starts with an old entry to show that a lookup empties it even when it finds
    // nothing.
    std::vector<std::string> values{"left over"};
    const LookupResult none = store.LoadLookup(TOrmStock::kTableName, "Technology", &values);
    EXPECT_EQ(none.Result(), LookupResult::lrNone);
    EXPECT_FALSE(none.Failed());
    EXPECT_TRUE(values.empty());

    // Quantity is a column of the table but not one that LoadLookup serves. The answer is a
    // failure with a reason, not an empty result that could pass for a column without values.
    const LookupResult unknown = store.LoadLookup(TOrmStock::kTableName, "Quantity", &values);
    EXPECT_EQ(unknown.Result(), LookupResult::lrFailed);
    EXPECT_FALSE(store.LastError().empty());

    {
        SqliteProbe probe(DbPath());
        probe.Exec("INSERT INTO Stock(Technology) VALUES ('Hydraulics')");
    }
    const LookupResult found = store.LoadLookup(TOrmStock::kTableName, "Technology", &values);
    EXPECT_EQ(found.Result(), LookupResult::lrValues);
    EXPECT_TRUE(found);
    EXPECT_EQ(values, std::vector<std::string>{"Hydraulics"});

    // A read the store cannot make: the table is gone under it.
    {
        SqliteProbe probe(DbPath());
        // The store keeps its connection open while the probe renames the table, so its next
        // lookup finds no Stock to read.
        probe.Exec("ALTER TABLE Stock RENAME TO Gone");
    }
    const LookupResult failed = store.LoadLookup(TOrmStock::kTableName, "Technology", &values);
    EXPECT_TRUE(failed.Failed());
    EXPECT_FALSE(failed);
    // "Hydraulics" from the previous lookup must not survive a failed one, or a caller could show
    // stale values.
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(store.LastError().empty());
}

TEST_F(DataManTest, RetrieveRecordsFiltersAndKeepsStoreOrder) {
    TDataMan store(DbPath());
    for (const bool active : {true, false, true, true}) {
        TOrmStock record = MakeRecord("s", active);
        ASSERT_GT(store.AddRecord(record), 0);
    }
    {
        SqliteProbe probe(DbPath());
        // This row gets ID 5, after the four added through the store. Its NULL flag counts as not
        // active, so the filter below returns 1, 3 and 4.
        probe.Exec("INSERT INTO Stock(SerialNo, IsActive) VALUES ('null flag', NULL)");
    }
    auto active = store.RetrieveRecords(StockRows::Active);
    ASSERT_TRUE(active);
    EXPECT_EQ(IdsOf(*active), (std::vector<std::int64_t>{1, 3, 4}));

    const std::int64_t named[] = {3, 1, 99, 2};
    // The records come back by ascending ID and not in the order asked for, and the unknown ID 99
    // is passed over without failing the call.
    auto chosen = store.RetrieveRecordsByIds(named);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(IdsOf(*chosen), (std::vector<std::int64_t>{1, 2, 3}));

    // A read of a table that lost a column fails.
    SqliteProbe(DbPath()).Exec("ALTER TABLE Stock RENAME COLUMN Notes TO Remarks");
    EXPECT_FALSE(store.RetrieveRecords());
    EXPECT_FALSE(store.LastError().empty());
}

TEST_F(DataManTest, QuantitiesRoundTripAsRealUnits) {
    TDataMan store(DbPath());
    // Quantity is a whole number of ten-thousandths: 12345 stands for 1.2345. The largest value
    // here has 15 digits, which a double can hold and give back without loss.
    const std::int64_t quantities[] = {12345, 30000, -25000, 1, 0, 123456789012345};
    for (const auto quantity : quantities) {
        TOrmStock record;
        record.Quantity = quantity;
        ASSERT_GT(store.AddRecord(record), 0);
        EXPECT_EQ(store.RetrieveRecord(record.ID).Quantity, quantity);
    }
    SqliteProbe probe(DbPath());
    // 30000 has to be stored as the real 3.0 and not as the integer 3, so whole quantities have
    // the same type in the file as all others.
    EXPECT_EQ(probe.Column("SELECT typeof(Quantity) || ' ' || Quantity FROM Stock LIMIT 2"),
              (std::vector<std::string>{"real 1.2345", "real 3.0"}));
}

TEST_F(DataManTest, QuantitiesWrittenByAnotherProgramReadToTheNearestTenThousandth) {
    // The largest double below 2^63, the top of what a count of ten-thousandths can hold.
    constexpr std::int64_t kTop = 9223372036854774784;
    // The lower limit needs no adjusting: -2^63 is exactly a double, whereas 2^63 - 1 is not.
    constexpr std::int64_t kBottom = std::numeric_limits<std::int64_t>::min();
    struct StoredQuantity {
        const char* Stored; // an SQL literal
        std::int64_t Read;
    };
    // Reading multiplies by 10000 and rounds to the nearest count: 1.23456 gives 12345.6 and so
    // 12346, and -0.00026 gives -2.6 and so -3. Near the top, doubles lie 1024 apart, so
    // 922337203685477.0 reads as 9223372036854769664 and not as 9223372036854770000. Values beyond
    // the range stop at the limits.
    const StoredQuantity cases[] = {
        {"1.23456", 12346},
        {"1.23454", 12345},
        {"0.0003", 3},
        {"-0.00026", -3},
        {"2", 20000},
        {"922337203685477.0", 9223372036854769664},
        {"-922337203685477.0", -9223372036854769664},
        {"1e300", kTop},
        {"-1e300", kBottom},
        {"NULL", 0},
    };
    TDataMan store(DbPath());
    {
        SqliteProbe probe(DbPath());
        for (const auto& c : cases) {
            probe.Exec(std::string("INSERT INTO Stock(Quantity) VALUES (") + c.Stored + ")");
        }
    }
    auto records = store.RetrieveRecords();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ((*records)[i].Quantity, cases[i].Read) << cases[i].Stored;
    }

    // An edit writes such a quantity back as it was read.
    TOrmStock top = (*records)[7];
    // Record 7 is the one stored as 1e300 and read as kTop. As a real, kTop / 10000 becomes
    // 922337203685477.5; times 10000 that is 9223372036854775000, whose nearest double is kTop
    // again.
    ASSERT_TRUE(store.UpdateRecord(top));
    EXPECT_EQ(store.RetrieveRecord(top.ID).Quantity, kTop);
}

TEST_F(DataManTest, EmptyTextsAreStoredAsEmptyStringsNotNull) {
    TDataMan store(DbPath());
    TOrmStock empty;
    ASSERT_GT(store.AddRecord(empty), 0) << store.LastError();
    TOrmStock emptied = MakeRecord("s");
    emptied.SetTechnology("T");
    ASSERT_GT(store.AddRecord(emptied), 0);
    // This record goes through UpdateRecord and the first one through AddRecord, so both ways of
    // writing are covered.
    emptied.SetSerialNo("");
    emptied.SetTechnology("");
    emptied.SetLocalDescr("");
    ASSERT_TRUE(store.UpdateRecord(emptied)) << store.LastError();

    SqliteProbe probe(DbPath());
    // In SQL a comparison with NULL is never true, so a row is listed only if all seven texts are
    // stored as empty strings.
    EXPECT_EQ(probe.Column("SELECT ID FROM Stock WHERE SerialNo='' AND MaterialNo='' AND "
                           "Technology='' AND Module='' AND LocalDescr='' AND DOPDescr='' AND "
                           "Notes=''"),
              (std::vector<std::string>{"1", "2"}));
}

TEST_F(DataManTest, ARefusedWriteReportsTheStoresReason) {
    TDataMan store(DbPath());
    {
        SqliteProbe probe(DbPath());
        // The trigger refuses only the serial number 'bad'. The text given to RAISE becomes
        // SQLite's error message, which LastError has to pass on.
        probe.Exec("CREATE TRIGGER refuse BEFORE INSERT ON Stock WHEN NEW.SerialNo='bad' "
                   "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END;");
    }
    TOrmStock record = MakeRecord("bad");
    // The ID is set beforehand so that the test can see a failed AddRecord reset it to 0; a record
    // that was not stored must not look like row 7.
    record.ID = 7;
    EXPECT_EQ(store.AddRecord(record), 0);
    EXPECT_EQ(record.ID, 0);
    EXPECT_NE(store.LastError().find("refused by trigger"), std::string::npos);
    // A trigger that objects to one value says nothing about other records, so a caller may go on
    // with the next one.
    EXPECT_FALSE(store.LastFailureIsStoreWide()) << "only this record was refused";
}
