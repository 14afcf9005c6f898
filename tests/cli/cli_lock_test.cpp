// Two programs on one stock.db: stock-cli imports while the test holds the write lock on a
// connection of its own. The import waits for the lock instead of failing at once; one that
// cannot get it within the store's busy timeout fails with the store's reason and stores
// nothing; no committed record is lost either way.

#include "cli_process.h"
#include "store/uData.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

const std::string kThreeRows = "Serial Number;Mat Number;Technology;Module;DOP Description\r\n"
                               "S1;M1;T;M;D\r\nS2;M2;T;M;D\r\nS3;M3;T;M;D\r\n";

// Whether the process sleeps in a timed wait, as SQLite's busy handler does between its tries
// for a lock that another connection holds.
bool SleepsInATimedWait(pid_t process) {
    std::ifstream waitChannel("/proc/" + std::to_string(process) + "/wchan");
    std::string channel;
    std::getline(waitChannel, channel);
    return channel.find("nanosleep") != std::string::npos;
}

// A connection that holds the store's write lock, with one row added and not yet committed.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &FConnection), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(FConnection,
                               "BEGIN IMMEDIATE; INSERT INTO Stock(SerialNo) VALUES('held');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(FConnection);
    }
    ~WriteLock() { sqlite3_close(FConnection); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    void Commit() {
        EXPECT_EQ(sqlite3_exec(FConnection, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    }

private:
    sqlite3* FConnection = nullptr;
};

class CliLockTest : public ::testing::Test {
protected:
    CliLockTest() {
        TDataMan store(DbPath);
        for (const char* serial : {"A", "B"}) {
            TOrmStock record;
            record.SetSerialNo(serial);
            store.AddRecord(record);
        }
        WriteTextFile(CsvPath, kThreeRows);
    }

    std::vector<std::string> StoredSerials() {
        SqliteProbe probe(DbPath);
        EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
        return probe.Column("SELECT SerialNo FROM Stock ORDER BY ID");
    }

    TempDir Dir;
    std::string DbPath = Dir.File("stock.db");
    std::string CsvPath = Dir.File("in.csv");
    std::string ErrorPath = Dir.File("stderr.txt");
};

TEST_F(CliLockTest, AnImportWaitsForTheOtherWriterAndThenStoresEveryRow) {
    WriteLock lock(DbPath);
    CliProcess import({"--db", DbPath, "import", CsvPath}, ErrorPath);
    // The import has met the lock once it sleeps between its tries for it; it tries for as long
    // as its busy timeout.
    const auto giveUp = std::chrono::steady_clock::now() + StockStore::kDefaultBusyTimeout;
    // It wakes between its tries, so what was seen once is kept rather than looked at again.
    bool waited = false;
    while (import.Running() && !(waited = SleepsInATimedWait(import.Pid())) &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(import.Running()) << "the import did not wait: " << ReadTextFile(ErrorPath);
    EXPECT_TRUE(waited) << "the import never waited for the lock";
    lock.Commit();
    EXPECT_EQ(import.Wait(), 0) << ReadTextFile(ErrorPath);
    EXPECT_EQ(ReadTextFile(ErrorPath), "");
    EXPECT_EQ(StoredSerials(), (std::vector<std::string>{"A", "B", "held", "S1", "S2", "S3"}));
}

TEST_F(CliLockTest, AnImportThatNeverGetsTheLockFailsWithTheReasonAndStoresNothing) {
    WriteLock lock(DbPath);
    // The store's busy timeout shortened: the lock is never given up, so only the wait's length
    // changes.
    CliProcess import({"--db", DbPath, "--wait", "50", "import", CsvPath}, ErrorPath);
    EXPECT_EQ(import.Wait(), 1);
    EXPECT_NE(ReadTextFile(ErrorPath).find("database is locked"), std::string::npos)
        << ReadTextFile(ErrorPath);
    lock.Commit();
    EXPECT_EQ(StoredSerials(), (std::vector<std::string>{"A", "B", "held"}));
}

} // namespace
