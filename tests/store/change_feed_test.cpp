// What one copy of the program learns of the changes another copy makes to the same store:
// on the server the changed IDs, from notices sent with the change's commit; on the file a
// reload, from the file's data version. Its own changes are never reported.

#include "store/change_stamp.h"
#include "store/server/server_store.h"
#include "store/uData.h"
#include "support/pg_probe.h"
#include "support/postgres_server.h"
#include "support/server_database.h"
#include "support/temp_dir.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

// A kind of store: a new empty one in `folder`, named by what opens it again.
struct SharedStoreKind {
    const char* Name;
    std::function<std::string(const std::string& folder)> Create;
    std::function<std::unique_ptr<TDataMan>(const std::string& location)> Open;
    // The store names the changed rows; otherwise every change asks for a reload.
    bool NamesRows;
};

void PrintTo(const SharedStoreKind& kind, std::ostream* out) {
    *out << kind.Name;
}

const SharedStoreKind kFile{
    "File", [](const std::string& folder) { return folder + "/stock.db"; },
    [](const std::string& file) { return std::make_unique<TDataMan>(file); }, false};
const SharedStoreKind kServer{"Server", [](const std::string&) { return NewServerDatabase(); },
                              [](const std::string& server) {
                                  return std::make_unique<TDataMan>(
                                      std::make_unique<ServerStockStore>(server));
                              },
                              true};

TOrmStock Item(const std::string& serial, bool active = true) {
    TOrmStock record;
    record.SetSerialNo(serial);
    record.IsActive = active;
    return record;
}

// What the store reports once something arrived; a notice of the server takes a moment to
// travel, so this asks until one came (or gives up after a long while, failing the case).
StoreChanges Arrived(TDataMan& store) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    StoreChanges changes = store.TakeOthersChanges();
    while (!changes.Any() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        changes = store.TakeOthersChanges();
    }
    return changes;
}

class ChangeFeedTest : public ::testing::TestWithParam<SharedStoreKind> {
protected:
    ChangeFeedTest() : Location(GetParam().Create(Dir.Path())) {
        Watcher = GetParam().Open(Location);
        Writer = GetParam().Open(Location);
        EXPECT_TRUE(Watcher->WatchOthersChanges()) << Watcher->LastError();
    }

    // What the watcher is told of a change that touched `ids` (many rows when empty).
    void ExpectTold(const std::vector<std::int64_t>& ids) {
        const StoreChanges changes = Arrived(*Watcher);
        if (GetParam().NamesRows && !ids.empty()) {
            EXPECT_FALSE(changes.Reload);
            EXPECT_EQ(changes.Ids, ids);
        } else {
            EXPECT_TRUE(changes.Reload);
            EXPECT_TRUE(changes.Ids.empty());
        }
    }

    // A change the writer makes after the watcher's own: when only the writer's arrives, the
    // watcher's own was left out.
    void ExpectOnlyTheWritersChange() {
        TOrmStock marker = Item("marker");
        ASSERT_GT(Writer->AddRecord(marker), 0);
        ExpectTold({marker.ID});
    }

    TempDir Dir;
    std::string Location;
    std::unique_ptr<TDataMan> Watcher;
    std::unique_ptr<TDataMan> Writer;
};

INSTANTIATE_TEST_SUITE_P(Stores, ChangeFeedTest, ::testing::Values(kFile, kServer),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(ChangeFeedTest, WithNothingChangedNothingIsReported) {
    EXPECT_FALSE(Watcher->TakeOthersChanges().Any());
    ASSERT_TRUE(Writer->RetrieveRecords());
    EXPECT_FALSE(Watcher->TakeOthersChanges().Any());
}

// Every kind of change another copy makes reaches the watcher, naming the row where the store
// can, and a change of many rows (an import) as one reload.
TEST_P(ChangeFeedTest, EveryKindOfChangeByAnotherCopyIsReported) {
    TOrmStock kept = Item("kept");
    ASSERT_GT(Writer->AddRecord(kept), 0);
    ExpectTold({kept.ID});

    struct Case {
        const char* Change;
        std::function<bool(TDataMan&, TOrmStock&)> Make;
        bool ManyRows;
    };
    const Case cases[] = {
        {"add",
         [](TDataMan& store, TOrmStock& record) {
             record = Item("added");
             return store.AddRecord(record) > 0;
         },
         false},
        {"edit",
         [](TDataMan& store, TOrmStock& record) {
             record = store.RetrieveRecord(record.ID);
             TOrmStock edited = record;
             edited.SetNotes("edited");
             return store.UpdateRecordAsRead(record, edited);
         },
         false},
        {"toggle",
         [](TDataMan& store, TOrmStock& record) {
             record.IsActive = !record.IsActive;
             return store.UpdateRecord(record, {"IsActive"});
         },
         false},
        {"delete", [](TDataMan& store, TOrmStock& record) { return store.DeleteRecord(record.ID); },
         false},
        {"import",
         [](TDataMan& store, TOrmStock&) {
             std::vector<TOrmStock> rows(120, Item("imported"));
             return store.AddRecords(rows);
         },
         true},
    };
    TOrmStock record = kept;
    for (const Case& change : cases) {
        SCOPED_TRACE(change.Change);
        ASSERT_TRUE(change.Make(*Writer, record)) << Writer->LastError();
        ExpectTold(change.ManyRows ? std::vector<std::int64_t>{}
                                   : std::vector<std::int64_t>{record.ID});
        EXPECT_FALSE(Watcher->TakeOthersChanges().Any()) << "each change is told once";
    }
}

TEST_P(ChangeFeedTest, TheWatchersOwnChangesAreLeftOut) {
    TOrmStock own = Item("own");
    ASSERT_GT(Watcher->AddRecord(own), 0);
    ASSERT_TRUE(Watcher->DeleteRecord(own.ID));
    ExpectOnlyTheWritersChange();
}

TEST_P(ChangeFeedTest, AChangeIsToldOnlyOnceItsTransactionCommitted) {
    ASSERT_TRUE(Writer->BeginTransaction());
    TOrmStock pending = Item("pending");
    ASSERT_GT(Writer->AddRecord(pending), 0);
    // The writer's notices and data version wait for the commit; a round trip of the watcher's
    // own gives anything sent the time to arrive.
    ASSERT_TRUE(Watcher->RetrieveRecords());
    EXPECT_FALSE(Watcher->TakeOthersChanges().Any());
    ASSERT_TRUE(Writer->CommitTransaction()) << Writer->LastError();
    ExpectTold({pending.ID});
}

TEST_P(ChangeFeedTest, AStoreNotWatchingIsToldNothing) {
    TOrmStock added = Item("added");
    ASSERT_GT(Watcher->AddRecord(added), 0);
    EXPECT_FALSE(Writer->TakeOthersChanges().Any());
}

// Who changed a row is kept on the server only; the file's table stays as it is.
TEST_P(ChangeFeedTest, TheServerTellsWhoChangedARowAndTheConflictNamesThem) {
    TOrmStock record = Item("stamped");
    ASSERT_GT(Writer->AddRecord(record), 0);
    if (!GetParam().NamesRows) {
        EXPECT_EQ(Watcher->ChangeStamp(record.ID), "");
        return;
    }
    PgProbe(Location).Exec("CREATE ROLE clerk LOGIN; GRANT SELECT, UPDATE ON Stock TO clerk");
    const std::string admin = PgProbe(Location).Value("SELECT current_user");
    EXPECT_TRUE(Watcher->ChangeStamp(record.ID).starts_with("changed by " + admin + " at "))
        << Watcher->ChangeStamp(record.ID);

    const TOrmStock asRead = Watcher->RetrieveRecord(record.ID);
    // In a connection string the last of a setting counts.
    TDataMan clerk(std::make_unique<ServerStockStore>(Location + " user=clerk"));
    TOrmStock byClerk = asRead;
    byClerk.SetNotes("by the clerk");
    ASSERT_TRUE(clerk.UpdateRecordAsRead(asRead, byClerk)) << clerk.LastError();
    const std::string stamp = Watcher->ChangeStamp(record.ID);
    EXPECT_TRUE(stamp.starts_with("changed by clerk at ")) << stamp;
    EXPECT_EQ(stamp, ChangeStampText("clerk", std::stoll(PgProbe(Location).Value(
                                                  "SELECT extract(epoch FROM ChangedAt)::bigint "
                                                  "FROM Stock WHERE ID=$1",
                                                  {std::to_string(record.ID)}))));

    TOrmStock mine = asRead;
    mine.SetNotes("mine");
    EXPECT_FALSE(Watcher->UpdateRecordAsRead(asRead, mine));
    EXPECT_TRUE(Watcher->LastFailureIsConflict());
    EXPECT_NE(Watcher->LastError().find("(" + stamp + ")"), std::string::npos)
        << Watcher->LastError();
    // Who is named beside the conflict is who its reason named, not read a second time.
    PgProbe(Location).Exec("UPDATE Stock SET Notes = 'later' WHERE ID=$1",
                           {std::to_string(record.ID)});
    EXPECT_EQ(Watcher->ChangeStamp(record.ID), stamp);
    EXPECT_EQ(Watcher->RetrieveRecord(record.ID).Notes(), "later");
    EXPECT_TRUE(Watcher->ChangeStamp(record.ID).starts_with("changed by " + admin + " at "));
}

TEST(ChangeStampText, TodayGivesTheTimeAndAnotherDayTheDateToo) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-12-25 14:02:09 UTC.
    constexpr std::int64_t kChanged = 1798207329;
    struct Case {
        std::int64_t Now;
        const char* Text;
    };
    for (const Case& c : {Case{kChanged, "changed by clerk at 14:02"},
                          Case{kChanged + 9 * 3600, "changed by clerk at 14:02"},
                          Case{kChanged + 10 * 3600, "changed by clerk on 2026-12-25 at 14:02"},
                          Case{kChanged - 15 * 3600, "changed by clerk on 2026-12-25 at 14:02"}}) {
        EXPECT_EQ(ChangeStampText("clerk", kChanged, static_cast<std::time_t>(c.Now)), c.Text);
    }
}

} // namespace

namespace {

// Notices sent while the watcher's connection was down are lost: once it connects again it
// asks for a reload, and listens on.
TEST(ServerChangeFeed, AfterARestartTheWatcherReloadsAndListensAgain) {
    const std::string server = NewServerDatabase();
    TDataMan watcher(std::make_unique<ServerStockStore>(server));
    TDataMan writer(std::make_unique<ServerStockStore>(server));
    ASSERT_TRUE(watcher.WatchOthersChanges());
    {
        struct StartAgain {
            ~StartAgain() { SharedTestServer().Start(); }
        } const startAgain;
        SharedTestServer().Stop();
        EXPECT_FALSE(watcher.TakeOthersChanges().Any()) << "nothing is told while away";
    }
    ASSERT_TRUE(watcher.RetrieveRecords()) << watcher.LastError();
    EXPECT_TRUE(watcher.TakeOthersChanges().Reload);
    TOrmStock added = Item("after the restart");
    ASSERT_GT(writer.AddRecord(added), 0) << writer.LastError();
    EXPECT_EQ(Arrived(watcher).Ids, std::vector<std::int64_t>{added.ID});
}

} // namespace
