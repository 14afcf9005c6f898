#include "store/ustock_model.h"

#include <gtest/gtest.h>

TEST(StockRecord, NewRecordIsEmpty) {
    const TOrmStock record;
    EXPECT_EQ(record.ID, 0);
    EXPECT_TRUE(record.SerialNo.empty() && record.MaterialNo.empty() &&
                record.Technology().empty() && record.Module().empty() &&
                record.LocalDescr.empty() && record.DOPDescr.empty() && record.Notes.empty());
    EXPECT_FALSE(record.IsActive);
    EXPECT_FALSE(record.PrintFlag);
    EXPECT_EQ(record.Quantity, 0);
}

TEST(StockRecord, SettersRebuildLocalDescriptionOnlyOnChange) {
    TOrmStock fresh;
    fresh.SetModule("");
    EXPECT_EQ(fresh.LocalDescr, "") << "an unchanged empty module leaves it alone";
    fresh.SetTechnology("T1");
    EXPECT_EQ(fresh.LocalDescr, "T1: ");
    fresh.SetModule("M1");
    EXPECT_EQ(fresh.LocalDescr, "T1: M1");

    TOrmStock read;
    read.SetTechnology("A");
    read.SetModule("B");
    read.LocalDescr = "Old";
    read.SetTechnology("A");
    EXPECT_EQ(read.LocalDescr, "Old");
    read.SetTechnology("a");
    EXPECT_EQ(read.LocalDescr, "a: B") << "a change of case is a change";
    read.SetModule("");
    EXPECT_EQ(read.LocalDescr, "a: ");
}

TEST(StockRecord, SearchTextJoinsFieldsWithoutSeparators) {
    TOrmStock record;
    record.ID = 42;
    record.SerialNo = "S";
    record.MaterialNo = "M";
    record.SetTechnology("T");
    record.SetModule("X");
    record.IsActive = true;
    record.Quantity = 70000;
    EXPECT_EQ(record.SearchText(), "42SMTXT: X");
    record.DOPDescr = "D";
    record.Notes = "n1\r\nn2";
    EXPECT_EQ(record.SearchText(), "42SMTXT: XDn1\r\nn2");
}
