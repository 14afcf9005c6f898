/*
 * Checks the two steps from a list of ids, given as text, to the stock records to print:
 * ParseIdList turns the text into numbers or refuses it whole, and RetrievePrintList reads those
 * records from a store. The retrieval tests work on a real database file in a temporary folder,
 * filled through the fixture's Add.
 */
#include "labels/print_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseIdList, TakesOnlyDecimalIdsJoinedByCommas) {
    using Ids = std::vector<std::int64_t>;
    EXPECT_EQ(ParseIdList("12,15,27"), Ids({12, 15, 27}));
    EXPECT_EQ(ParseIdList("7"), Ids({7}));
    // One bad item refuses the entire list: "1,,2" gives nullopt, not 1 and 2. The last entry is
    // all digits but exceeds the 64-bit range, whose top is about 9.2e18.
    for (const char* bad : {"", ",", "1,", ",1", "1,,2", "1, 2", " 1", "1;DELETE FROM Stock",
                            "1) OR (1=1", "1 OR 1=1", "0x10", "+3", "99999999999999999999"}) {
        EXPECT_EQ(ParseIdList(bad), std::nullopt) << bad;
    }
}

class RetrievePrintListTest : public ::testing::Test {
protected:
    std::int64_t Add(const std::string& serialNo) {
        TOrmStock stock;
        stock.SetSerialNo(serialNo);
        return Store.AddRecord(stock);
    }

    // Folder must stay declared before Store: members are built in this order and destroyed in
    // reverse, so the folder exists for as long as the database in it is open.
    TempDir Folder;
    TDataMan Store{Folder.File("stock.db")};
};

TEST_F(RetrievePrintListTest, ReturnsTheNamedRecordsInTheStoresOrder) {
    const std::int64_t first = Add("S1");
    Add("S2");
    const std::int64_t third = Add("S3");
    // The ids are passed in reverse, so a result in the order of the request would fail.
    const auto records = RetrievePrintList(Store, {third, first});
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].SerialNo(), "S1");
    EXPECT_EQ((*records)[1].SerialNo(), "S3");
}

TEST_F(RetrievePrintListTest, GivesNoRecordsForDeletedOnes) {
    const std::int64_t id = Add("S1");
    ASSERT_TRUE(Store.DeleteRecord(id));
    const auto deleted = RetrievePrintList(Store, {id});
    // An empty list, not a null pointer, is the answer when the records are gone.
    ASSERT_NE(deleted, nullptr);
    EXPECT_TRUE(deleted->empty());
}

TEST_F(RetrievePrintListTest, ReadsListsLongerThanOneStatementTakes) {
    std::vector<std::int64_t> ids;
    // One transaction around all 1200 inserts spares a commit for each.
    ASSERT_TRUE(Store.BeginTransaction());
    for (int record = 0; record < 1200; ++record) {
        ids.push_back(Add("S" + std::to_string(record)));
    }
    ASSERT_TRUE(Store.CommitTransaction());
    const auto records = RetrievePrintList(Store, ids);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->size(), 1200u);
    // The size alone would not show that the end of the list arrived in its place.
    EXPECT_EQ(records->back().SerialNo(), "S1199");
}

} // namespace
