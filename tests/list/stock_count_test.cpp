/*
 * Tests a stock count and the log that keeps its steps in a file. The count is fed scanned texts
 * and sorts them into found records, unknown texts and expected items not yet scanned. The log is
 * written, read back, cut off and removed, and then opened on files of different kinds and owners.
 * That last test needs root to set up the owners, and does the opening itself through
 * RunUnprivileged.
 */
#include "list/stock_count.h"
#include "list/stock_count_log.h"

#include "common/layer_error.h"
#include "list_test_records.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::int64_t> IDs(const std::vector<const TOrmStock*>& records) {
    std::vector<std::int64_t> ids;
    for (const TOrmStock* record : records) {
        ids.push_back(record->ID);
    }
    return ids;
}

// Three items are active and so expected. One serial is in lower case, and one item is inactive.
StockCount ShelfCount() {
    return StockCount(MakeStockList({
        {.ID = 1, .SerialNo = "SN-1", .Technology = "Hydraulics"},
        {.ID = 2, .SerialNo = "sn-2", .Technology = "Hydraulics"},
        {.ID = 3, .SerialNo = "SN-3", .Technology = "Pneumatics"},
        {.ID = 4, .SerialNo = "SN-4", .Technology = "Hydraulics", .IsActive = false},
    }));
}

TEST(StockCount, CountsEachScanAndKeepsUnknownScans) {
    StockCount count = ShelfCount();
    EXPECT_EQ(count.ExpectedCount(), 3);
    EXPECT_EQ(IDs(count.Add("SN-1")), std::vector<std::int64_t>{1});
    // Finds "sn-2": a scan matches a serial whatever its letter case, unlike the limit's filter.
    EXPECT_EQ(IDs(count.Add("SN-2")), std::vector<std::int64_t>{2});
    count.Add("SN-1");
    EXPECT_TRUE(count.Add("SN-9").empty());
    count.Add("SN-9");
    count.Add("X");
    // Found though not expected: the inactive item.
    count.Add("SN-4");

    // One entry per record, in the order of first scans: IDs 1, 2 and 4. A repeated scan only
    // raises its Count.
    ASSERT_EQ(count.Found().size(), 3u);
    EXPECT_EQ(count.Found()[0].Record->ID, 1);
    EXPECT_EQ(count.Found()[0].Count, 2);
    EXPECT_EQ(count.Found()[1].Count, 1);
    EXPECT_EQ(count.Found()[2].Record->ID, 4);
    EXPECT_FALSE(count.IsExpected(*count.Found()[2].Record));
    ASSERT_EQ(count.Unknowns().size(), 2u);
    EXPECT_EQ(count.Unknowns()[0].Text, "SN-9");
    EXPECT_EQ(count.Unknowns()[0].Count, 2);
    EXPECT_EQ(count.Unknowns()[1].Text, "X");
    EXPECT_EQ(IDs(count.NotScanned()), std::vector<std::int64_t>{3});
    // Every scan counts, repeated and unknown ones too: SN-1 twice, SN-2, SN-9 twice, X and SN-4.
    EXPECT_EQ(count.ScanCount(), 7);
}

TEST(StockCount, ALimitExpectsOnlyTheActiveItemsTheFilterShows) {
    StockCount count = ShelfCount();
    count.LimitTo("Hydraulics");
    EXPECT_EQ(count.ExpectedCount(), 2);
    EXPECT_EQ(IDs(count.NotScanned()), (std::vector<std::int64_t>{1, 2}));
    // ID 3 lies outside the limit, so scanning it takes nothing off the open list.
    count.Add("SN-3");
    EXPECT_EQ(IDs(count.NotScanned()), (std::vector<std::int64_t>{1, 2}));
    // Exact, as the filter is.
    count.LimitTo("hydraulics");
    EXPECT_EQ(count.ExpectedCount(), 0);
    // An empty text lifts the limit. ID 3 would be expected again but is missing here, because its
    // earlier scan still counts.
    count.LimitTo("");
    EXPECT_EQ(IDs(count.NotScanned()), (std::vector<std::int64_t>{1, 2}));
}

TEST(StockCountLog, ReadsBackEveryLineWrittenAndLeavesOutALineCutOff) {
    const TempDir dir;
    const std::string path = dir.File(StockCountLog::kFileName);
    EXPECT_TRUE(StockCountLog::Read(path).empty());
    // Entries are lines with a tab after the kind, so a backslash, line break or tab inside a text
    // must survive the round trip.
    const std::vector<StockCountLog::Entry> entries = {
        {StockCountLog::Entry::Scan, "SN-1"},
        {StockCountLog::Entry::Limit, "a\\b\nc\td"},
        {StockCountLog::Entry::Scan, "\xC3\x84-100"},
        {StockCountLog::Entry::Limit, ""},
    };
    {
        StockCountLog log(path, true);
        for (const auto& entry : entries) {
            log.Add(entry);
        }
    }
    EXPECT_EQ(StockCountLog::Read(path), entries);
    { std::ofstream(path, std::ios::app) << "scan\tSN-CUT"; }
    EXPECT_EQ(StockCountLog::Read(path), entries);
    {
        // Opened with true, the log starts empty: the four entries and the cut line are gone.
        StockCountLog fresh(path, true);
        fresh.Add(entries[0]);
        // Read while the log is still open, so Add must already have brought the line to the file.
        EXPECT_EQ(StockCountLog::Read(path), std::vector<StockCountLog::Entry>{entries[0]});
        fresh.Remove();
    }
    EXPECT_TRUE(StockCountLog::Read(path).empty());
}

// The count lies in a folder others may write: what another user planted under its name (a
// link to a file of the user who counts, a pipe, a device) is neither emptied, written nor
// waited on; the user's own link is written through.
TEST(StockCountLog, WritesNoFileAnotherUserPlantedUnderItsName) {
    // Links of other users are made as root, as the suite runs (test.sh).
    ASSERT_EQ(geteuid(), 0u) << "links of other users need root to be made";
    constexpr uid_t kCounter = 65534;
    constexpr uid_t kOther = 4242;
    enum class Planted { OwnLink, OthersLink, Pipe, Device };
    struct PlantCase {
        const char* Name;
        Planted What;
        // What the count's file then holds, or null where opening it is refused.
        const char* Written;
    };
    const PlantCase cases[] = {
        {"the counter's own link", Planted::OwnLink, "scan\tSN-1\n"},
        {"another user's link to the counter's file", Planted::OthersLink, nullptr},
        {"a pipe", Planted::Pipe, nullptr},
        {"a link to a device", Planted::Device, nullptr},
    };
    TempDir dir;
    // Lets other users pass through the folder to reach the files below.
    chmod(dir.Path().c_str(), 0755);
    const std::string home = dir.File("home");
    std::filesystem::create_directory(home);
    chown(home.c_str(), kCounter, kCounter);
    const std::string victim = home + "/.bashrc";
    for (const PlantCase& plant : cases) {
        SCOPED_TRACE(plant.Name);
        // Written anew for each case, since the first one replaces its content.
        WriteTextFile(victim, "mine\n");
        chown(victim.c_str(), kCounter, kCounter);
        const std::string shared = dir.File("shared");
        std::filesystem::create_directory(shared);
        const std::string count = shared + "/" + StockCountLog::kFileName;
        switch (plant.What) {
        case Planted::OwnLink:
        case Planted::OthersLink:
            std::filesystem::create_symlink(victim, count);
            // lchown changes the owner of the link itself; chown would follow it to the victim.
            ASSERT_EQ(
                lchown(count.c_str(), plant.What == Planted::OwnLink ? kCounter : kOther, kOther),
                0);
            break;
        case Planted::Pipe:
            ASSERT_EQ(mkfifo(count.c_str(), 0666), 0);
            ASSERT_EQ(chown(count.c_str(), kOther, kOther), 0);
            break;
        case Planted::Device:
            std::filesystem::create_symlink("/dev/null", count);
            // The counter owns this link, so the refusal must come from what it points to.
            ASSERT_EQ(lchown(count.c_str(), kCounter, kCounter), 0);
            break;
        }
        chown(shared.c_str(), 0, 0);
        // Set explicitly, as the umask limits the mode at creation. There is no sticky bit, and
        // Linux restricts following links only in sticky folders, so the refusal has to come from
        // the log.
        chmod(shared.c_str(), 0777);
        EXPECT_EQ(RunUnprivileged([&] {
                      try {
                          if (plant.What != Planted::OwnLink) {
                              StockCountLog::Read(count);
                          }
                          StockCountLog log(count, true);
                          log.Add({StockCountLog::Entry::Scan, "SN-1"});
                      } catch (const LayerError&) {
                          return 1;
                      }
                      return 0;
                  }),
                  plant.Written != nullptr ? 0 : 1);
        EXPECT_EQ(ReadTextFile(victim), plant.Written != nullptr ? plant.Written : "mine\n");
        // Frees the name for the next case. remove_all deletes a link without following it, so the
        // victim stays.
        std::filesystem::remove_all(shared);
    }
}

} // namespace
