#include "common/code39_characters.h"
#include "store/serial_match.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialMatch, AScanNamesTheStoredTextOrWhatItsLabelEncodes) {
    const struct {
        const char* Serial;
        const char* Scanned;
        bool Matches;
    } cases[] = {
        {"SN-4711", "SN-4711", true},
        {"sn-4711", "SN-4711", true},  // the label holds capitals
        {"sn-4711", "sn-4711", true},  // typed as stored
        {"Ä-100", "-100", true},       // the label leaves "Ä" out
        {"Ä-100", "Ä-100", true},      // typed as stored
        {"A*B_C", "ABC", true},        // "*" and "_" are not in the label
        {"SN-4711", "SN-471", false},  // no prefix match
        {"SN-471", "SN-4711", false},  // no longer scan
        {"SN-4711", "sn-4711", false}, // a lower-case scan is no label of a capital serial
        {"SN-4711", "SN 4711", false}, // a blank is a character of its own
        {"ÄÖ", "", true},              // nothing left is what the label holds
        {"abc", "ABD", false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(SerialMatches(test.Serial, test.Scanned), test.Matches)
            << test.Serial << " / " << test.Scanned;
        // The rule is the labels' own: the text the label holds is always a match.
        EXPECT_TRUE(SerialMatches(test.Serial, Code39ScannedText(test.Serial))) << test.Serial;
    }
}

TEST(SerialMatch, FindsEveryRecordInTheListsOrderAndNoneForAnEmptyScan) {
    TOrmStockList records(4);
    const char* serials[] = {"SN-1", "sn-1", "SN-2", "s\xC3\xA4n-1"};
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].ID = static_cast<std::int64_t>(index) + 10;
        records[index].SetSerialNo(serials[index]);
    }
    const auto found = MatchSerial(records, "SN-1");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->ID, 10);
    EXPECT_EQ(found[1]->ID, 11);
    EXPECT_EQ(found[2]->ID, 13);
    EXPECT_TRUE(MatchSerial(records, "SN-3").empty());
    EXPECT_TRUE(MatchSerial(records, "").empty());
}

} // namespace
