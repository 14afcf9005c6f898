// stock-cli killed with SIGKILL in the middle of its work. An import killed at several moments,
// from reading the file to storing its rows: afterwards the store holds none or all of that
// import's rows and passes SQLite's integrity check, and the next import stores everything. An
// export killed while it writes leaves no file behind, neither the export nor a temporary one.

#include "cli_process.h"
#include "store/uData.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRows = 100000;

std::string ManyRows() {
    std::string csv = "Serial Number;Mat Number;Technology;Module;DOP Description\r\n";
    for (int row = 0; row < kRows; ++row) {
        const std::string number = std::to_string(row);
        csv += "SN" + number + ";MAT" + number + ";Hydraulics;Pump;Declared " + number + "\r\n";
    }
    return csv;
}

struct KillMoment {
    const char* Name;
    // Wait for the journal, which exists from the first stored row to the commit.
    bool WhileStoring;
    int DelayMs;
};

const KillMoment kMoments[] = {
    {"while starting or reading the file", false, 20},
    {"as the first rows are stored", true, 0},
    {"with some rows stored", true, 50},
    {"with many rows stored", true, 200},
    {"late or after the commit", true, 800},
};

long long StoredCount(const std::string& dbPath) {
    SqliteProbe probe(dbPath);
    EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
    return std::stoll(probe.Value("SELECT count(*) FROM Stock"));
}

TEST(CliCrashTest, AKilledImportLeavesNoneOrAllOfItsRows) {
    TempDir dir;
    const std::string dbPath = dir.File("stock.db");
    const std::string csvPath = dir.File("many.csv");
    const std::string errorPath = dir.File("stderr.txt");
    const std::string journal = dbPath + "-journal";
    {
        TDataMan store(dbPath);
        TOrmStock record;
        record.SetSerialNo("before");
        ASSERT_GT(store.AddRecord(record), 0);
    }
    WriteTextFile(csvPath, ManyRows());

    long long count = StoredCount(dbPath);
    for (const KillMoment& moment : kMoments) {
        SCOPED_TRACE(moment.Name);
        CliProcess import({"--db", dbPath, "import", csvPath}, errorPath);
        bool storing = false;
        while (moment.WhileStoring && !storing && import.Running()) {
            storing = std::filesystem::exists(journal);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (moment.WhileStoring) {
            EXPECT_TRUE(storing) << "the import ended before it stored: "
                                 << ReadTextFile(errorPath);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(moment.DelayMs));
        const bool killed = import.Kill();
        const long long after = StoredCount(dbPath);
        EXPECT_TRUE(after == count || after == count + kRows) << after << " rows after " << count;
        if (moment.WhileStoring && moment.DelayMs == 0) {
            EXPECT_TRUE(killed);
            EXPECT_EQ(after, count) << "killed while storing, the import must leave nothing";
        }
        count = after;
    }

    CliProcess import({"--db", dbPath, "import", csvPath}, errorPath);
    EXPECT_EQ(import.Wait(), 0) << ReadTextFile(errorPath);
    EXPECT_EQ(StoredCount(dbPath), count + kRows);
}

// Whether the process has a file open in `folder`: a file without a name shows there as
// "#inode (deleted)", a named temporary file by its name.
bool WritesInFolder(pid_t process, const std::string& folder) {
    std::error_code error;
    const std::string descriptors = "/proc/" + std::to_string(process) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.starts_with(folder + "/")) {
            return true;
        }
    }
    return false;
}

TEST(CliCrashTest, AKilledExportLeavesNoFileBehind) {
    TempDir dir;
    TempDir out;
    const std::string dbPath = dir.File("stock.db");
    {
        TDataMan store(dbPath);
        ASSERT_TRUE(store.BeginTransaction());
        for (int row = 0; row < kRows * 3; ++row) {
            TOrmStock record;
            record.SetSerialNo("SN" + std::to_string(row));
            record.SetNotes(std::string(100, 'n'));
            record.IsActive = true;
            ASSERT_GT(store.AddRecord(record), 0);
        }
        ASSERT_TRUE(store.CommitTransaction());
    }
    CliProcess exporting({"--db", dbPath, "export", out.File("out.csv")}, dir.File("stderr.txt"));
    bool writing = false;
    while (!writing && exporting.Running()) {
        writing = WritesInFolder(exporting.Pid(), out.Path());
    }
    ASSERT_TRUE(writing) << "the export ended before it was seen writing: "
                         << ReadTextFile(dir.File("stderr.txt"));
    EXPECT_TRUE(exporting.Kill());
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
}

} // namespace
