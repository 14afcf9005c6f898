/*
 * Runs the store that keeps stock rows in a PostgreSQL database and checks what really lands
 * there. Opening a ServerDataMan creates or completes the stock table, so apart from the case that
 * builds an old table itself, the store is opened before a PgProbe touches the same database to
 * add triggers, constraints or rows, or to read raw columns. Records go in through the store,
 * which writes the new ID back into the caller's record, and are then compared with what the store
 * or the probe reads. Fixed IDs such as 1 to 5 rely on a case starting without a stock table.
 */
#include "store/server/server_store_fixture.h"

#include "store/system_nocase.h"
#include "support/temp_dir.h"

#include <limits>
#include <thread>

TEST_F(ServerStoreTest, FirstStartCreatesTheTableWithItsTypes) {
    ServerDataMan store(ConnectionString());
    ASSERT_TRUE(store.FileName().starts_with(Database + " on ")) << store.FileName();
    // The 4 is the length of " on ", so what is left of the name is the host alone, and it must be
    // the one the connection string gives.
    EXPECT_NE(
        ConnectionString().find("host='" + store.FileName().substr(Database.size() + 4) + "'"),
        std::string::npos)
        << store.FileName();

    PgProbe probe(ConnectionString());
    // format_type is used because it shows precision and scale, which data_type leaves out.
    // numeric(19,4) has 15 digits before the point and 4 after, just enough for the largest 64-bit
    // count of ten-thousandths, 922337203685477.5807. ALWAYS means the server refuses an ID given
    // in a plain INSERT, so numbers come from its sequence.
    EXPECT_EQ(probe.Column("SELECT column_name || ' ' || format_type(atttypid, atttypmod) || ' ' "
                           "|| is_identity || ' ' || coalesce(identity_generation, '-') "
                           "FROM information_schema.columns JOIN pg_attribute ON "
                           "attrelid = 'stock'::regclass AND attname = column_name "
                           "WHERE table_name = 'stock' ORDER BY ordinal_position"),
              (std::vector<std::string>{
                  "id bigint YES ALWAYS", "serialno text NO -", "materialno text NO -",
                  "technology text NO -", "module text NO -", "localdescr text NO -",
                  "dopdescr text NO -", "notes text NO -", "isactive integer NO -",
                  "printflag integer NO -", "quantity numeric(19,4) NO -", "changedby text NO -",
                  "changedat timestamp with time zone NO -"}));
}

TEST_F(ServerStoreTest, AnIncompleteTableIsCompletedAndOldRowsReadAsDefaults) {
    {
        PgProbe probe(ConnectionString());
        // A table with an additional column, Extra, and without PrintFlag, Quantity, ChangedBy and
        // ChangedAt. Extra stands tenth, where a newly created table has printflag, so columns
        // have to be found by name and not by position.
        probe.Exec("CREATE TABLE stock(ID bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                   "SerialNo text, MaterialNo text, Technology text, Module text, LocalDescr "
                   "text, DOPDescr text, Notes text, IsActive integer, Extra bytea)");
        probe.Exec("INSERT INTO stock(SerialNo, IsActive, Extra) VALUES ($1, 1, '\\x00')", {"old"});
        // Every column but the ID is NULL in this row; it has to read as empty text and false, not
        // make the read fail.
        probe.Exec("INSERT INTO stock(SerialNo) VALUES (NULL)");
    }
    ServerDataMan store(ConnectionString());
    auto records = store.RetrieveRecords();
    ASSERT_TRUE(records) << store.LastError();
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].SerialNo(), "old");
    EXPECT_TRUE((*records)[0].IsActive);
    EXPECT_FALSE((*records)[0].PrintFlag);
    EXPECT_EQ((*records)[0].Quantity, 0);
    EXPECT_EQ((*records)[1].SerialNo(), "");
    EXPECT_FALSE((*records)[1].IsActive);

    PgProbe probe(ConnectionString());
    // Position 10 is Extra, so the list shows that it was kept and that the four missing columns
    // were added behind it.
    EXPECT_EQ(probe.Column("SELECT column_name || ' ' || data_type FROM information_schema.columns "
                           "WHERE table_name = 'stock' AND ordinal_position >= 10 "
                           "ORDER BY ordinal_position"),
              (std::vector<std::string>{"extra bytea", "printflag integer", "quantity numeric",
                                        "changedby text", "changedat timestamp with time zone"}));
}

TEST_F(ServerStoreTest, TwoStoresOpeningAnEmptyDatabaseAtOnceBothOpen) {
    // One slot for each of the four threads. A thread writes only to its own slot, so no lock is
    // needed, but the vector must not grow while the threads hold references into it.
    std::vector<std::string> failures(4);
    std::vector<std::thread> openers;
    for (auto& failure : failures) {
        openers.emplace_back([this, &failure] {
            try {
                // Only StoreOpenError is caught; another exception leaving the thread function
                // would end the whole test program.
                ServerDataMan store(ConnectionString());
            } catch (const StoreOpenError& error) {
                failure = error.what();
            }
        });
    }
    for (auto& opener : openers) {
        opener.join();
    }
    EXPECT_EQ(failures, std::vector<std::string>(4));
}

// Puts the same rows into a server store and a file store and expects the same lookup lists from
// both, in the same order. The file store serves as the measure, so a change to how either one
// sorts, trims or merges values shows up here.
TEST_F(ServerStoreTest, LookupsMatchTheFileStoresExactly) {
    const std::vector<std::string> technologies = {
        "b", "A", "a", "", " c ", "Müller", "MULLER", "Straße", "STRASSE", "_a", "ba"};
    const std::vector<std::string> modules = {"x", " x"};
    ServerDataMan server(ConnectionString());
    TempDir dir;
    TDataMan file(dir.File("stock.db"));
    for (std::size_t i = 0; i < technologies.size(); ++i) {
        TOrmStock record;
        record.SetTechnology(technologies[i]);
        // Only the first two rows get a module, "x" and " x", which differ by a leading space; the
        // other rows leave it blank.
        record.SetModule(i < modules.size() ? modules[i] : "");
        ASSERT_GT(server.AddRecord(record), 0) << server.LastError();
        ASSERT_GT(file.AddRecord(record), 0);
    }
    // Only the server gets this row of NULLs. The lists must still have equal lengths, so NULL may
    // not become an entry.
    PgProbe(ConnectionString()).Exec("INSERT INTO Stock(Technology, Module) VALUES (NULL, NULL)");

    for (const char* column : {"Technology", "Module"}) {
        std::vector<std::string> fromServer;
        std::vector<std::string> fromFile;
        ASSERT_TRUE(server.LoadLookup(TOrmStock::kTableName, column, &fromServer));
        ASSERT_TRUE(file.LoadLookup(TOrmStock::kTableName, column, &fromFile));
        ASSERT_EQ(fromServer.size(), fromFile.size()) << column;
        for (std::size_t i = 0; i < fromFile.size(); ++i) {
            // Of values the collation holds equal, each store may keep a different one.
            EXPECT_EQ(CompareSystemNoCase(fromServer[i], fromFile[i]), 0)
                << column << " " << i << ": " << fromServer[i] << " / " << fromFile[i];
        }
    }
    std::vector<std::string> values;
    ASSERT_TRUE(server.LoadLookup(TOrmStock::kTableName, "Technology", &values));
    // The value stored as " c " is listed without its spaces, yet it comes first. The order
    // therefore follows the stored text with its leading space; sorted after trimming, "c" would
    // come behind "A".
    EXPECT_EQ(values.front(), "c");
    // Ten of the eleven technologies are not blank. Eight entries remain, because spellings the
    // collation holds equal, such as "A" and "a", share one.
    EXPECT_EQ(values.size(), 8u);
}

TEST_F(ServerStoreTest, RetrieveRecordsFiltersAndKeepsIdOrder) {
    ServerDataMan store(ConnectionString());
    // These become rows 1 to 4, with 2 inactive; the probe then adds row 5, whose flag is NULL.
    for (const bool active : {true, false, true, true}) {
        TOrmStock record = MakeRecord("s", active);
        ASSERT_GT(store.AddRecord(record), 0) << store.LastError();
    }
    PgProbe probe(ConnectionString());
    probe.Exec("INSERT INTO Stock(SerialNo, IsActive) VALUES ($1, NULL)", {"null flag"});
    // An updated row moves to the end of the server's table, so only sorting keeps ID order.
    probe.Exec("UPDATE Stock SET Notes = $1 WHERE ID = 1", {"moved"});
    auto active = store.RetrieveRecords(StockRows::Active);
    ASSERT_TRUE(active) << store.LastError();
    // Row 5 is missing here: a NULL flag does not count as active.
    EXPECT_EQ(IdsOf(*active), (std::vector<std::int64_t>{1, 3, 4}));

    // The result follows the IDs and not the order of the request, and 99, which no row has, is
    // left out without failing the call.
    const std::int64_t named[] = {3, 1, 99, 2};
    auto chosen = store.RetrieveRecordsByIds(named);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(IdsOf(*chosen), (std::vector<std::int64_t>{1, 2, 3}));
    const std::int64_t boundIds[] = {4, 2, 77};
    auto bound = store.RetrieveRecordsByIds(boundIds);
    ASSERT_TRUE(bound);
    EXPECT_EQ(IdsOf(*bound), (std::vector<std::int64_t>{2, 4}));
    const std::int64_t twice[] = {5, 5};
    auto texts = store.RetrieveRecordsByIds(twice);
    ASSERT_TRUE(texts);
    EXPECT_EQ(IdsOf(*texts), (std::vector<std::int64_t>{5}));

    // A read of a table that lost a column fails; the column back, reads work again.
    probe.Exec("ALTER TABLE Stock RENAME COLUMN Notes TO Remarks");
    // The statement fails but the connection is sound, so the failure must not be reported as one
    // of the whole store.
    EXPECT_FALSE(store.RetrieveRecords());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_FALSE(store.LastFailureIsStoreWide());
    probe.Exec("ALTER TABLE Stock RENAME COLUMN Remarks TO Notes");
    EXPECT_TRUE(store.RetrieveRecords()) << "a failed read leaves the store usable";
}

TEST_F(ServerStoreTest, ALongListComesInBatchesInIdOrder) {
    ServerDataMan store(ConnectionString());
    // One row more than 25000, so that batch sizes such as 1000 or 5000 end with a batch of a
    // single row, which must not be lost.
    auto records = NumberedRecords("row", 25001);
    ASSERT_TRUE(store.AddRecords(records)) << store.LastError();
    auto all = store.RetrieveRecords();
    ASSERT_TRUE(all) << store.LastError();
    ASSERT_EQ(all->size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // ASSERT stops at the first wrong row; EXPECT could print thousands of failures after one
        // slip in the order.
        ASSERT_EQ((*all)[i].ID, records[i].ID) << i;
        ASSERT_EQ((*all)[i].SerialNo(), records[i].SerialNo()) << i;
    }
}

namespace {

// The records whose fields each store path has to keep exactly.
std::vector<TOrmStock> RecordsOfEveryShape() {
    std::vector<TOrmStock> records;
    // Quantities count ten-thousandths, so 12345 is 1.2345 and -25000 is -2.5. The last two values
    // use all 19 digits that numeric(19,4) holds and would lose their last digits if they went
    // through a double.
    for (const std::int64_t quantity :
         {std::int64_t{12345}, std::int64_t{30000}, std::int64_t{-25000}, std::int64_t{1},
          std::int64_t{0}, std::int64_t{123456789012345}, std::numeric_limits<std::int64_t>::max(),
          std::numeric_limits<std::int64_t>::min() + 1}) {
        TOrmStock record;
        record.Quantity = quantity;
        records.push_back(std::move(record));
    }
    TOrmStock texts;
    // This text and the next hold quotes, a statement end, a placeholder, a byte escape and array
    // braces. They come back unchanged only if the store passes them as data on the single and on
    // the bulk path.
    texts.SetSerialNo("it's \"quoted\"; DROP TABLE Stock; --");
    texts.SetMaterialNo("$1 ? \\x00 {a,b} \"");
    texts.SetTechnology("Müller ✓");
    // Lookups trim values, but the row itself must keep its spaces, and the notes below their
    // carriage returns.
    texts.SetModule("  padded  ");
    texts.SetLocalDescr("own description");
    texts.SetDOPDescr("");
    texts.SetNotes("line one\r\nline two\r\n");
    texts.IsActive = true;
    texts.PrintFlag = true;
    records.push_back(std::move(texts));
    return records;
}

// Goes through the text fields by index up to kTextCount, so a text field added to that range is
// compared without a change here. EXPECT lets one run report all differing fields of a record.
void ExpectSameFields(const TOrmStock& read, const TOrmStock& written) {
    EXPECT_EQ(read.ID, written.ID);
    for (std::size_t text = 0; text < TOrmStock::kTextCount; ++text) {
        const auto which = static_cast<TOrmStock::TextField>(text);
        EXPECT_EQ(read.Text(which), written.Text(which)) << written.ID << " text " << text;
    }
    EXPECT_EQ(read.IsActive, written.IsActive) << written.ID;
    EXPECT_EQ(read.PrintFlag, written.PrintFlag) << written.ID;
    EXPECT_EQ(read.Quantity, written.Quantity) << written.ID;
}

} // namespace

TEST_F(ServerStoreTest, FieldsRoundTripExactlyOneByOneAndInBulk) {
    ServerDataMan store(ConnectionString());
    auto single = RecordsOfEveryShape();
    for (auto& record : single) {
        ASSERT_GT(store.AddRecord(record), 0) << store.LastError();
        ExpectSameFields(store.RetrieveRecord(record.ID), record);
    }
    auto bulk = RecordsOfEveryShape();
    ASSERT_TRUE(store.AddRecords(bulk)) << store.LastError();
    auto read = store.RetrieveRecords();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), single.size() + bulk.size());
    // The bulk rows were added after the nine single ones and so have higher IDs: bulk[0] is
    // expected at index 9 of the list sorted by ID.
    for (std::size_t i = 0; i < bulk.size(); ++i) {
        ExpectSameFields((*read)[single.size() + i], bulk[i]);
    }
    PgProbe probe(ConnectionString());
    // Reads the server's own text. A scale that was wrong in the same way for writing and reading
    // would survive the round trip above, but not this check.
    EXPECT_EQ(probe.Column("SELECT Quantity::text FROM Stock ORDER BY ID LIMIT 2"),
              (std::vector<std::string>{"1.2345", "3.0000"}));
    // The last record is the one with both flags set; they are stored as the integer 1.
    EXPECT_EQ(probe.Value("SELECT IsActive || ' ' || PrintFlag FROM Stock WHERE ID=$1",
                          {std::to_string(bulk.back().ID)}),
              "1 1");
}

TEST_F(ServerStoreTest, ARefusedWriteReportsTheServersReason) {
    ServerDataMan store(ConnectionString());
    PgProbe(ConnectionString())
        .Exec(
            "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.SerialNo = 'bad' THEN RAISE EXCEPTION 'refused by trigger'; END IF; "
            "RETURN NEW; END $$;"
            "CREATE TRIGGER refuse BEFORE INSERT ON Stock FOR EACH ROW EXECUTE FUNCTION refuse()");
    TOrmStock record = MakeRecord("bad");
    // A leftover ID: a refused add must reset it to 0, or the caller would take the record for a
    // stored one.
    record.ID = 7;
    EXPECT_EQ(store.AddRecord(record), 0);
    EXPECT_EQ(record.ID, 0);
    EXPECT_NE(store.LastError().find("refused by trigger"), std::string::npos) << store.LastError();
    EXPECT_FALSE(store.LastFailureIsStoreWide()) << "only this record was refused";

    // Text the server cannot hold is refused too, not cut short.
    for (const std::string& text : {std::string("nul\0byte", 8), std::string("bad \xff utf-8")}) {
        TOrmStock unstorable = MakeRecord(text);
        EXPECT_EQ(store.AddRecord(unstorable), 0);
        EXPECT_FALSE(store.LastError().empty());
        EXPECT_FALSE(store.LastFailureIsStoreWide());
    }
    std::vector<TOrmStock> bulk = {MakeRecord("good"), MakeRecord(std::string("nul\0", 4)),
                                   MakeRecord("bad \xff"), MakeRecord("bad"), MakeRecord("fine")};
    // The bulk add succeeds although three of the five records are refused, one by the trigger and
    // two for their text. A caller learns which from the IDs: 0 means not stored.
    ASSERT_TRUE(store.AddRecords(bulk)) << store.LastError();
    EXPECT_GT(bulk[0].ID, 0);
    EXPECT_EQ(bulk[1].ID, 0);
    EXPECT_EQ(bulk[2].ID, 0);
    EXPECT_EQ(bulk[3].ID, 0);
    EXPECT_GT(bulk[4].ID, 0);
    EXPECT_EQ(RowCount(), 2u);
}

// After a failed statement PostgreSQL gives up the whole transaction, and a COMMIT then rolls back
// without raising an error. The store has to notice this and return false, since the row "lost",
// accepted earlier, is gone as well.
TEST_F(ServerStoreTest, ACommitAfterAFailedStatementReportsTheUndo) {
    ServerDataMan store(ConnectionString());
    PgProbe(ConnectionString())
        .Exec("ALTER TABLE Stock ADD CONSTRAINT no_bad CHECK (SerialNo <> 'bad')");
    ASSERT_TRUE(store.BeginTransaction());
    TOrmStock record = MakeRecord("lost");
    store.AddRecord(record);
    TOrmStock refused = MakeRecord("bad");
    EXPECT_FALSE(store.AddRecord(refused));
    EXPECT_FALSE(store.CommitTransaction());
    EXPECT_EQ(RowCount(), 0u);
}

TEST_F(ServerStoreTest, BulkAddKeepsEveryRowButTheRefused) {
    ServerDataMan store(ConnectionString());
    PgProbe(ConnectionString())
        .Exec("ALTER TABLE Stock ADD CONSTRAINT no_bad CHECK (SerialNo <> 'bad')");
    auto records = NumberedRecords("row", 2500);
    // The two refused rows lie far apart, near the start and near the end, so rows before, between
    // and after them must all survive: 2500 - 2 = 2498.
    records[10].SetSerialNo("bad");
    records[2400].SetSerialNo("bad");
    ASSERT_TRUE(store.AddRecords(records)) << store.LastError();
    // The call returned true, yet LastError gives the reason for the refusals. Success here does
    // not mean that every row was stored.
    EXPECT_NE(store.LastError().find("no_bad"), std::string::npos) << store.LastError();
    EXPECT_EQ(records[10].ID, 0);
    EXPECT_EQ(records[2400].ID, 0);
    EXPECT_EQ(RowCount(), 2498u);
    auto stored = store.RetrieveRecords();
    ASSERT_TRUE(stored);
    // Walks both lists in step; next moves only for records that were stored, so a refused record
    // does not shift the comparison.
    std::size_t next = 0;
    for (const auto& record : records) {
        if (record.ID == 0) {
            continue;
        }
        ASSERT_LT(next, stored->size());
        EXPECT_EQ((*stored)[next].ID, record.ID);
        EXPECT_EQ((*stored)[next].SerialNo(), record.SerialNo());
        ++next;
    }

    // Inside the caller's transaction the rows go with it.
    auto undone = NumberedRecords("undone", 1500);
    ASSERT_TRUE(store.BeginTransaction());
    ASSERT_TRUE(store.AddRecords(undone));
    // The rollback can succeed only if the bulk add left the caller's transaction open instead of
    // ending it itself.
    ASSERT_TRUE(store.RollbackTransaction());
    EXPECT_EQ(RowCount(), 2498u);
}

// A bulk add numbers its rows from the table's sequence; each row's ID must be the one the
// server gave it, also when numbers were taken in between or a trigger skipped a row.
TEST_F(ServerStoreTest, BulkAddGivesEachRowTheIdItIsStoredUnder) {
    ServerDataMan store(ConnectionString());
    // Returning NULL from a BEFORE trigger drops the row without an error, and the nextval call
    // uses up an additional number. Either one breaks IDs worked out by counting up from the
    // first.
    PgProbe(ConnectionString())
        .Exec("CREATE FUNCTION meddle() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "IF NEW.SerialNo = 'skip' THEN RETURN NULL; END IF; "
              "IF NEW.SerialNo = 'gap' THEN "
              "PERFORM nextval(pg_get_serial_sequence('stock', 'id')); END IF; "
              "RETURN NEW; END $$;"
              "CREATE TRIGGER meddle BEFORE INSERT ON Stock FOR EACH ROW "
              "EXECUTE FUNCTION meddle()");
    // Marked is the index of the row whose serial number is replaced by Mark; a null Mark leaves
    // all rows as they are.
    const struct {
        const char* Name;
        std::size_t Marked;
        const char* Mark;
    } cases[] = {{"plain", 0, nullptr},
                 {"numbers taken between", 1500, "gap"},
                 {"a row skipped", 20, "skip"}};
    std::vector<std::pair<std::int64_t, std::string>> expected;
    for (const auto& c : cases) {
        auto records = NumberedRecords(c.Name, 3000);
        if (c.Mark) {
            records[c.Marked].SetSerialNo(c.Mark);
        }
        ASSERT_TRUE(store.AddRecords(records)) << c.Name << ": " << store.LastError();
        for (const auto& record : records) {
            if (record.SerialNo() == "skip") {
                EXPECT_EQ(record.ID, 0) << c.Name;
            } else {
                ASSERT_GT(record.ID, 0) << c.Name << " " << record.SerialNo();
                expected.emplace_back(record.ID, std::string(record.SerialNo()));
            }
        }
    }
    // Sorted by the numeric ID to match ORDER BY ID; sorting the finished strings would put "10
    // ..." before "9 ...".
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> rows;
    for (const auto& [id, serial] : expected) {
        rows.push_back(std::to_string(id) + " " + serial);
    }
    EXPECT_EQ(
        PgProbe(ConnectionString()).Column("SELECT ID || ' ' || SerialNo FROM Stock ORDER BY ID"),
        rows);
    // Three runs of 3000 rows less the skipped one, 8999. Comparing the full lists also rules out
    // rows nobody was told about.
    EXPECT_EQ(rows.size(), 3u * 3000u - 1u);
}
