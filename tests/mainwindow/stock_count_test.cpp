/*
 * Tests the two halves of a stock-taking: the count kept in memory and the log on disk. The count
 * matches scanned texts against a fixed list of records and sorts them into found, unknown and not
 * yet scanned. The log must give back the entries it was given, even after its last line was cut
 * off.
 */
#include "mainwindow/stock_count.h"
#include "mainwindow/stock_count_log.h"

#include "list_test_records.h"
#include "support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

std::vector<std::int64_t> IDs(const std::vector<const TOrmStock*>& records) {
    std::vector<std::int64_t> ids;
    for (const TOrmStock* record : records) {
        ids.push_back(record->ID);
    }
    return ids;
}

// Three active items and one inactive: the inactive one is not expected but can still be found.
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
    // The record's serial number is "sn-2", so a scan is matched without regard to case.
    EXPECT_EQ(IDs(count.Add("SN-2")), std::vector<std::int64_t>{2});
    count.Add("SN-1");
    EXPECT_TRUE(count.Add("SN-9").empty());
    count.Add("SN-9");
    count.Add("X");
    // Found though not expected: the inactive item.
    count.Add("SN-4");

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
    // Repeats and unknown texts count as scans too: four scans of found items (SN-1 twice, SN-2,
    // SN-4) and three unknown ones (SN-9 twice, X).
    EXPECT_EQ(count.ScanCount(), 7);
}

TEST(StockCount, ALimitExpectsOnlyTheActiveItemsTheFilterShows) {
    StockCount count = ShelfCount();
    count.LimitTo("Hydraulics");
    EXPECT_EQ(count.ExpectedCount(), 2);
    EXPECT_EQ(IDs(count.NotScanned()), (std::vector<std::int64_t>{1, 2}));
    // Item 3 lies outside the limit, so scanning it takes nothing off the list of missing items.
    count.Add("SN-3");
    EXPECT_EQ(IDs(count.NotScanned()), (std::vector<std::int64_t>{1, 2}));
    // Exact, as the filter is.
    count.LimitTo("hydraulics");
    EXPECT_EQ(count.ExpectedCount(), 0);
    count.LimitTo("");
    // An empty limit expects all active items again. Item 3 is still not missing, because its scan
    // from under the earlier limit was kept.
    EXPECT_EQ(IDs(count.NotScanned()), (std::vector<std::int64_t>{1, 2}));
}

TEST(StockCountLog, ReadsBackEveryLineWrittenAndLeavesOutALineCutOff) {
    const TempDir dir;
    const std::string path = dir.File(StockCountLog::kFileName);
    EXPECT_TRUE(StockCountLog::Read(path).empty());
    // The backslash, newline and tab would break a format of one tab-separated line per entry if
    // written as they are; the non-ASCII bytes and the empty text must survive as well.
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
    // The appended line has no newline at its end, which marks it as incomplete.
    EXPECT_EQ(StockCountLog::Read(path), entries);
    {
        StockCountLog fresh(path, true);
        fresh.Add(entries[0]);
        // Read while the log is still open: an entry must be in the file once Add returns, and
        // opening with true has dropped the earlier entries.
        EXPECT_EQ(StockCountLog::Read(path), std::vector<StockCountLog::Entry>{entries[0]});
        fresh.Remove();
    }
    EXPECT_TRUE(StockCountLog::Read(path).empty());
}

} // namespace
