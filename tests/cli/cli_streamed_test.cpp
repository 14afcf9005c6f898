// stock-cli list and export without a sort or a filter take the rows as the store reads them,
// a batch at a time; what they write is what the same command writes from the sorted list.

#include "cli_process.h"
#include "common/atomic_file.h"
#include "store/uData.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Enough rows that the file is read in rounds of ID ranges on several connections.
constexpr int kRows = 140000;
// The page size the store creates its files with.
constexpr std::size_t kStorePageSize = 4096;

class CliStreamedTest : public ::testing::Test {
protected:
    CliStreamedTest() {
        TDataMan{DbPath};
        // Every fifth row inactive, every seventh deleted; texts with the bytes the list and
        // the CSV write specially.
        SqliteProbe(DbPath).Exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kRows) +
            ") INSERT INTO Stock (ID, SerialNo, MaterialNo, Technology, Module, LocalDescr, "
            "Notes, IsActive, PrintFlag, Quantity) SELECT i, 'S-' || i, 'A5E' || (i * 7919), "
            "'T' || (i % 20), 'M' || (i % 200), 'T' || (i % 20) || ': M' || (i % 200), "
            "'a;b \"q\"' || char(13, 10) || 'tab' || char(9) || '\\' || i, i % 5 <> 0, i % 2, "
            "i / 7.0 FROM n; DELETE FROM Stock WHERE ID % 7 = 0;");
    }

    // The command's exit code, standard output and standard error.
    struct Outcome {
        int Exit;
        std::string Out;
        std::string Err;
    };
    Outcome Run(std::vector<std::string> words) {
        words.insert(words.begin(), {"--db", DbPath});
        CliProcess cli(words, Dir.File("err.txt"), Dir.File("out.txt"));
        const int exit = cli.Wait();
        return {exit, ReadWholeFile(Dir.File("out.txt")), ReadWholeFile(Dir.File("err.txt"))};
    }

    TempDir Dir;
    std::string DbPath = Dir.File("stock.db");
};

} // namespace

TEST_F(CliStreamedTest, ListWritesWhatTheListSortedById) {
    for (const bool inactive : {false, true}) {
        SCOPED_TRACE(inactive ? "--inactive" : "active only");
        std::vector<std::string> words = {"list"};
        if (inactive) {
            words.push_back("--inactive");
        }
        const Outcome streamed = Run(words);
        words.insert(words.end(), {"--sort", "0"});
        const Outcome sorted = Run(words);
        EXPECT_EQ(streamed.Exit, 0) << streamed.Err;
        EXPECT_EQ(streamed.Out, sorted.Out);
        EXPECT_EQ(streamed.Err, sorted.Err);
        const std::size_t rows = kRows - kRows / 7 - (inactive ? 0 : kRows / 5 - kRows / 35);
        EXPECT_EQ(streamed.Err, "Record Count = " + std::to_string(rows) + "\n");
    }
}

TEST_F(CliStreamedTest, ExportWritesWhatTheListSortedByIdWritesAndNeverOverAFile) {
    for (const bool inactive : {false, true}) {
        SCOPED_TRACE(inactive ? "--inactive" : "active only");
        const std::string streamedFile = Dir.File(inactive ? "all.csv" : "active.csv");
        const std::string sortedFile = Dir.File(inactive ? "all-sorted.csv" : "active-sorted.csv");
        std::vector<std::string> words = {"export"};
        if (inactive) {
            words.push_back("--inactive");
        }
        std::vector<std::string> sortedWords = words;
        sortedWords.insert(sortedWords.end(), {"--sort", "0", sortedFile});
        words.push_back(streamedFile);
        ASSERT_EQ(Run(words).Exit, 0);
        ASSERT_EQ(Run(sortedWords).Exit, 0);
        EXPECT_EQ(ReadWholeFile(streamedFile), ReadWholeFile(sortedFile));
    }
    const std::string kept = ReadWholeFile(Dir.File("all.csv"));
    const Outcome again = Run({"export", Dir.File("all.csv")});
    EXPECT_EQ(again.Exit, 1);
    EXPECT_EQ(again.Err, "stock-cli: \"" + Dir.File("all.csv") + "\" already exists\n");
    EXPECT_EQ(ReadWholeFile(Dir.File("all.csv")), kept);
}

TEST_F(CliStreamedTest, AReadThatFailsOnTheWayIsReportedAndWritesNoFile) {
    // The page of a row near the end, read last.
    const auto near = ReadWholeFile(DbPath).find("S-139990");
    ASSERT_NE(near, std::string::npos);
    OverwriteStorePage(DbPath, static_cast<std::int64_t>(near / kStorePageSize) + 1);
    const Outcome listed = Run({"list", "--inactive"});
    EXPECT_EQ(listed.Exit, 1);
    EXPECT_EQ(listed.Out, "") << "no part of the list is written";
    EXPECT_TRUE(listed.Err.starts_with("stock-cli: cannot read \"" + DbPath + "\": "))
        << listed.Err;
    EXPECT_EQ(listed.Err.find("Record Count"), std::string::npos) << listed.Err;
    const Outcome exported = Run({"export", "--inactive", Dir.File("none.csv")});
    EXPECT_EQ(exported.Exit, 1);
    EXPECT_TRUE(exported.Err.starts_with("stock-cli: cannot read \"" + DbPath + "\": "))
        << exported.Err;
    EXPECT_FALSE(std::filesystem::exists(Dir.File("none.csv")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              3)
        << "only the store and the command's two outputs";
}
