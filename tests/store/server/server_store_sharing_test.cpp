#include "store/server/server_store_fixture.h"

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Several copies of the program on one server, and a server that goes away under them.

TEST_F(ServerStoreTest, TwoImportsAtOnceBothLandWithUniqueIds) {
    { ServerDataMan opened(ConnectionString()); }
    constexpr int kRows = 3000;
    std::vector<std::vector<TOrmStock>> imports = {NumberedRecords("first", kRows),
                                                   NumberedRecords("second", kRows)};
    std::vector<std::string> failures(imports.size());
    std::vector<std::thread> importers;
    for (std::size_t i = 0; i < imports.size(); ++i) {
        importers.emplace_back([this, &imports, &failures, i] {
            ServerDataMan store(ConnectionString());
            if (!store.BeginTransaction() || !store.AddRecords(imports[i]) ||
                !store.CommitTransaction()) {
                failures[i] = store.LastError();
            }
        });
    }
    for (auto& importer : importers) {
        importer.join();
    }
    EXPECT_EQ(failures, std::vector<std::string>(imports.size()));
    std::set<std::int64_t> ids;
    for (const auto& records : imports) {
        for (const auto& record : records) {
            EXPECT_GT(record.ID, 0);
            ids.insert(record.ID);
        }
    }
    EXPECT_EQ(ids.size(), 2u * kRows);
    EXPECT_EQ(RowCount(), 2u * kRows);
    PgProbe probe(ConnectionString());
    EXPECT_EQ(
        probe.Value("SELECT count(*) FROM Stock WHERE SerialNo = $1 AND ID = $2",
                    {std::string(imports[1][17].SerialNo()), std::to_string(imports[1][17].ID)}),
        "1");
}

// An import in another process, killed once it has told of `batchesBeforeKill` stored batches
// of 500 rows (at -1, once it has committed them all). Killed before its last batch it stores
// nothing; killed after it, around the commit, all or nothing; killed after the commit, all.
TEST_F(ServerStoreTest, AnImportKilledAtAnyMomentStoresAllOrNothing) {
    { ServerDataMan opened(ConnectionString()); }
    constexpr int kBatches = 6;
    for (const int batchesBeforeKill : {0, 1, 5, kBatches, -1}) {
        PgProbe(ConnectionString()).Exec("TRUNCATE Stock");
        // The importer takes each step (a batch, the commit) only when told to go on, so it is
        // killed where the round says, however the two processes are scheduled.
        int report[2];
        int goOn[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(goOn), 0);
        const pid_t importer = fork();
        if (importer == 0) {
            close(report[0]);
            close(goOn[1]);
            char go = 0;
            const auto step = [&](const char* done, const auto& take) {
                return read(goOn[0], &go, 1) == 1 && take() && write(report[1], done, 1) == 1;
            };
            ServerDataMan store(ConnectionString());
            bool stored = store.BeginTransaction();
            for (int batch = 0; stored && batch < kBatches; ++batch) {
                auto records = NumberedRecords("b" + std::to_string(batch) + "-", 500);
                stored = step("b", [&] { return store.AddRecords(records); });
            }
            stored = stored && step("c", [&] { return store.CommitTransaction(); });
            pause();
            _exit(stored ? 0 : 1);
        }
        close(report[1]);
        close(goOn[0]);
        const int wanted = batchesBeforeKill < 0 ? kBatches + 1 : batchesBeforeKill;
        char told = 0;
        for (int count = 0; count < wanted; ++count) {
            ASSERT_EQ(write(goOn[1], "g", 1), 1);
            ASSERT_EQ(read(report[0], &told, 1), 1) << "the importer stopped early";
        }
        kill(importer, SIGKILL);
        waitpid(importer, nullptr, 0);
        close(report[0]);
        close(goOn[1]);
        // The server undoes the killed client's transaction when it sees the socket close;
        // ending its session now also frees the table for the next round's TRUNCATE.
        PgProbe probe(ConnectionString());
        probe.Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                   "datname = current_database() AND pid <> pg_backend_pid()");
        const std::size_t rows = RowCount();
        if (batchesBeforeKill == kBatches) {
            EXPECT_TRUE(rows == 0 || rows == 500u * kBatches) << rows;
        } else {
            EXPECT_EQ(rows, batchesBeforeKill < 0 ? 500u * kBatches : 0u) << batchesBeforeKill;
        }
    }
}

TEST_F(ServerStoreTest, AReadOnlyRoleReadsAndEveryWriteFails) {
    std::int64_t id = 0;
    {
        ServerDataMan owner(ConnectionString());
        TOrmStock record = MakeRecord("stored");
        record.SetTechnology("T");
        id = owner.AddRecord(record);
        ASSERT_GT(id, 0);
    }
    PgProbe(ConnectionString()).Exec("CREATE ROLE reader LOGIN; GRANT SELECT ON Stock TO reader");
    ServerDataMan store(ConnectionString("reader"));
    auto records = store.RetrieveRecords(StockRows::Active);
    ASSERT_TRUE(records) << store.LastError();
    EXPECT_EQ(IdsOf(*records), std::vector<std::int64_t>{id});
    std::vector<std::string> technologies;
    EXPECT_TRUE(store.LoadLookup(TOrmStock::kTableName, "Technology", &technologies));
    EXPECT_EQ(store.RetrieveRecord(id).SerialNo(), "stored");

    TOrmStock added = MakeRecord("new");
    EXPECT_EQ(store.AddRecord(added), 0);
    EXPECT_TRUE(store.LastFailureIsStoreWide()) << store.LastError();
    TOrmStock changed = store.RetrieveRecord(id);
    const TOrmStock asRead = changed;
    changed.SetNotes("changed");
    EXPECT_FALSE(store.UpdateRecord(changed));
    EXPECT_TRUE(store.LastFailureIsStoreWide());
    EXPECT_FALSE(store.UpdateRecord(changed, {"IsActive"}));
    EXPECT_FALSE(store.UpdateRecordAsRead(asRead, changed));
    EXPECT_FALSE(store.LastFailureIsConflict());
    EXPECT_FALSE(store.DeleteRecord(id));
    EXPECT_TRUE(store.LastFailureIsStoreWide());
    auto imported = NumberedRecords("imported", 20);
    ASSERT_TRUE(store.BeginTransaction());
    EXPECT_FALSE(store.AddRecords(imported));
    EXPECT_TRUE(store.LastFailureIsStoreWide());
    store.RollbackTransaction();
    EXPECT_FALSE(store.AddRecords(imported)) << "nor in a transaction of its own";

    EXPECT_EQ(RowCount(), 1u);
    EXPECT_EQ(PgProbe(ConnectionString()).Value("SELECT coalesce(Notes, '') FROM Stock"), "");
}

TEST_F(ServerStoreTest, AStoppedServerFailsAndTheNextOperationReconnects) {
    ServerDataMan store(ConnectionString());
    TOrmStock kept = MakeRecord("kept");
    ASSERT_GT(store.AddRecord(kept), 0);

    Server->Stop();
    EXPECT_FALSE(store.RetrieveRecords());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_TRUE(store.LastFailureIsStoreWide());
    TOrmStock whileDown = MakeRecord("while down");
    EXPECT_EQ(store.AddRecord(whileDown), 0);
    EXPECT_TRUE(store.LastFailureIsStoreWide());
    Server->Start();

    auto records = store.RetrieveRecords();
    ASSERT_TRUE(records) << store.LastError();
    EXPECT_EQ(IdsOf(*records), std::vector<std::int64_t>{kept.ID});

    // A transaction the server lost is not carried on over a new connection.
    ASSERT_TRUE(store.BeginTransaction());
    TOrmStock uncommitted = MakeRecord("uncommitted");
    ASSERT_GT(store.AddRecord(uncommitted), 0);
    Server->Stop();
    Server->Start();
    TOrmStock afterRestart = MakeRecord("after restart");
    EXPECT_EQ(store.AddRecord(afterRestart), 0);
    EXPECT_EQ(store.AddRecord(afterRestart), 0) << "still inside the lost transaction";
    EXPECT_TRUE(store.LastFailureIsStoreWide());
    EXPECT_FALSE(store.CommitTransaction());
    records = store.RetrieveRecords();
    ASSERT_TRUE(records) << store.LastError();
    EXPECT_EQ(IdsOf(*records), std::vector<std::int64_t>{kept.ID});
}

TEST_F(ServerStoreTest, AnUpdateOfARowChangedSinceItWasReadIsAConflict) {
    ServerDataMan first(ConnectionString());
    ServerDataMan second(ConnectionString());
    TOrmStock record = MakeRecord("s");
    record.SetNotes("original");
    ASSERT_GT(first.AddRecord(record), 0);
    // A column stored as null reads as empty and still counts as unchanged.
    PgProbe(ConnectionString()).Exec("UPDATE Stock SET DOPDescr = NULL, Quantity = NULL");

    const TOrmStock readByFirst = first.RetrieveRecord(record.ID);
    TOrmStock readBySecond = second.RetrieveRecord(record.ID);
    readBySecond.SetNotes("second's change");
    ASSERT_TRUE(second.UpdateRecordAsRead(second.RetrieveRecord(record.ID), readBySecond))
        << second.LastError();

    TOrmStock firstsChange = readByFirst;
    firstsChange.SetNotes("first's change");
    EXPECT_FALSE(first.UpdateRecordAsRead(readByFirst, firstsChange));
    EXPECT_TRUE(first.LastFailureIsConflict()) << first.LastError();
    EXPECT_FALSE(first.LastFailureIsStoreWide());
    EXPECT_EQ(first.RetrieveRecord(record.ID).Notes(), "second's change");

    // Each column counts: a change of the quantity alone is a change.
    const TOrmStock fresh = first.RetrieveRecord(record.ID);
    TOrmStock quantity = fresh;
    quantity.Quantity = 1;
    ASSERT_TRUE(second.UpdateRecord(quantity, {"Quantity"}));
    TOrmStock notes = fresh;
    notes.SetNotes("late");
    EXPECT_FALSE(first.UpdateRecordAsRead(fresh, notes));
    EXPECT_TRUE(first.LastFailureIsConflict());

    // A row another copy deleted is not a conflict but a missing row.
    ASSERT_TRUE(second.DeleteRecord(record.ID));
    EXPECT_FALSE(first.UpdateRecordAsRead(fresh, notes));
    EXPECT_FALSE(first.LastFailureIsConflict());
    EXPECT_FALSE(first.LastError().empty());
}

TEST_F(ServerStoreTest, AServerThatCannotBeReachedFailsTheOpening) {
    const std::string missing =
        ConnectionString().replace(ConnectionString().find("dbname='") + 8, 0, "missing_");
    try {
        ServerDataMan store(missing);
        FAIL() << "opened a database that does not exist";
    } catch (const StoreOpenError& error) {
        EXPECT_NE(std::string(error.what()).find("missing_"), std::string::npos) << error.what();
    }
}

// The column holds quantities beyond the count the program reads them into: what was read is
// compared with what is stored as the store reads it, so such a row can be edited, its active
// flag switched and deleted, and an untouched quantity is left exactly as it was.
TEST_F(ServerStoreTest, ARowWhoseQuantityLiesBeyondTheCountIsGuardedAsItIsRead) {
    ServerDataMan first(ConnectionString());
    ServerDataMan second(ConnectionString());
    PgProbe probe(ConnectionString());
    for (const char* stored :
         {"999999999999999.9999", "-999999999999999.9999", "922337203685477.5808", "12.3456"}) {
        SCOPED_TRACE(stored);
        TOrmStock record = MakeRecord("s");
        ASSERT_GT(first.AddRecord(record), 0) << first.LastError();
        const std::string id = std::to_string(record.ID);
        probe.Exec("UPDATE Stock SET Quantity=$1 WHERE ID=$2", {stored, id});
        const std::string quantity = "SELECT Quantity FROM Stock WHERE ID=$1";

        const TOrmStock asRead = first.RetrieveRecord(record.ID);
        TOrmStock edited = asRead;
        edited.SetNotes("edited");
        ASSERT_TRUE(first.UpdateRecordAsRead(asRead, edited)) << first.LastError();
        EXPECT_EQ(probe.Value(quantity, {id}), stored);

        // The other connection's toggle, guarded the same way.
        const TOrmStock shown = second.RetrieveRecord(record.ID);
        TOrmStock toggled = shown;
        toggled.IsActive = !toggled.IsActive;
        ASSERT_TRUE(second.UpdateRecordAsRead(shown, toggled)) << second.LastError();
        EXPECT_EQ(probe.Value("SELECT Notes || IsActive FROM Stock WHERE ID=$1", {id}), "edited0");
        EXPECT_EQ(probe.Value(quantity, {id}), stored);

        // What the first read before the toggle is out of date; what it reads now is not.
        EXPECT_FALSE(first.DeleteRecordAsRead(edited));
        EXPECT_TRUE(first.LastFailureIsConflict()) << first.LastError();
        ASSERT_TRUE(first.DeleteRecordAsRead(first.RetrieveRecord(record.ID))) << first.LastError();
        EXPECT_EQ(probe.Value("SELECT count(*) FROM Stock WHERE ID=$1", {id}), "0");
    }
}
