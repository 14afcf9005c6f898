#include "store/ustock_model.h"

#include <gtest/gtest.h>

#include <array>

TEST(StockRecord, NewRecordIsEmpty) {
    const TOrmStock record;
    EXPECT_EQ(record.ID, 0);
    EXPECT_TRUE(record.SerialNo().empty() && record.MaterialNo().empty() &&
                record.Technology().empty() && record.Module().empty() &&
                record.LocalDescr().empty() && record.DOPDescr().empty() && record.Notes().empty());
    EXPECT_FALSE(record.IsActive);
    EXPECT_FALSE(record.PrintFlag);
    EXPECT_EQ(record.Quantity, 0);
}

TEST(StockRecord, SettersRebuildLocalDescriptionOnlyOnChange) {
    TOrmStock fresh;
    fresh.SetModule("");
    EXPECT_EQ(fresh.LocalDescr(), "") << "an unchanged empty module leaves it alone";
    fresh.SetTechnology("T1");
    EXPECT_EQ(fresh.LocalDescr(), "T1: ");
    fresh.SetModule("M1");
    EXPECT_EQ(fresh.LocalDescr(), "T1: M1");

    TOrmStock read;
    read.SetTechnology("A");
    read.SetModule("B");
    read.SetLocalDescr("Old");
    read.SetTechnology("A");
    EXPECT_EQ(read.LocalDescr(), "Old");
    read.SetTechnology("a");
    EXPECT_EQ(read.LocalDescr(), "a: B") << "a change of case is a change";
    read.SetModule("");
    EXPECT_EQ(read.LocalDescr(), "a: ");
}

TEST(StockRecord, SearchTextJoinsFieldsWithoutSeparators) {
    TOrmStock record;
    record.ID = 42;
    record.SetSerialNo("S");
    record.SetMaterialNo("M");
    record.SetTechnology("T");
    record.SetModule("X");
    record.IsActive = true;
    record.Quantity = 70000;
    EXPECT_EQ(record.SearchText(), "42SMTXT: X");
    record.SetDOPDescr("D");
    record.SetNotes("n1\r\nn2");
    EXPECT_EQ(record.SearchText(), "42SMTXT: XDn1\r\nn2");
}

TEST(StockRecord, EachTextKeepsItsOwnValueThroughChangesAndCopies) {
    TOrmStock record;
    record.SetSerialNo("S1");
    record.SetNotes("line 1\r\nline 2");
    record.SetMaterialNo("M1");
    record.SetSerialNo("");
    record.SetDOPDescr(record.Notes()); // a text set from the record's own text
    EXPECT_EQ(record.SerialNo(), "");
    EXPECT_EQ(record.MaterialNo(), "M1");
    EXPECT_EQ(record.DOPDescr(), "line 1\r\nline 2");
    EXPECT_EQ(record.Notes(), "line 1\r\nline 2");

    TOrmStock copy = record;
    copy.SetMaterialNo("changed");
    EXPECT_EQ(record.MaterialNo(), "M1") << "a copy has texts of its own";
    copy = record;
    EXPECT_EQ(copy.MaterialNo(), "M1");
    TOrmStock moved = std::move(copy);
    EXPECT_EQ(moved.Notes(), "line 1\r\nline 2");
    EXPECT_EQ(copy.Notes(), "") << "a record moved from is empty, not broken";
    EXPECT_EQ(copy.SearchText(), "0");
}

TEST(StockRecord, ItemTextsAtOnceEqualTheSettersOnANewRecord) {
    const TOrmStock::ItemTexts items[] = {
        {"S1", "M1", "T1", "X1", "D1", "n1\r\nn2"},
        {"S2", "", "T2", "", "", ""},
        {"", "M3", "", "X3", "D3", ""},
        {"S4", "M4", "", "", "D4", "N4"},
        {},
    };
    for (const auto& item : items) {
        TOrmStock bySetters;
        bySetters.SetSerialNo(item.SerialNo);
        bySetters.SetMaterialNo(item.MaterialNo);
        bySetters.SetTechnology(item.Technology);
        bySetters.SetModule(item.Module);
        bySetters.SetDOPDescr(item.DOPDescr);
        bySetters.SetNotes(item.Notes);
        TOrmStock atOnce;
        atOnce.SetLocalDescr("replaced");
        atOnce.SetItemTexts(item);
        const auto texts = [](const TOrmStock& record) {
            return std::array{record.SerialNo(), record.MaterialNo(), record.Technology(),
                              record.Module(),   record.LocalDescr(), record.DOPDescr(),
                              record.Notes()};
        };
        EXPECT_EQ(texts(atOnce), texts(bySetters)) << item.SerialNo;
    }
}

// The search without the joined text finds exactly what a search of the joined text finds:
// every piece of it, whether it starts in the ID, in the texts or spans both, and nothing else.
TEST(StockRecord, SearchTextContainsWhatTheSearchTextHolds) {
    TOrmStock record;
    record.ID = 40213;
    record.SetItemTexts({"S7", "M", "T4", "", "D\r\n", "40"});
    TOrmStock empty;
    empty.ID = 9;
    for (const TOrmStock* searched : {&record, &empty}) {
        const std::string text = searched->SearchText();
        for (std::size_t start = 0; start < text.size(); ++start) {
            for (std::size_t length = 0; start + length <= text.size(); ++length) {
                const std::string part = text.substr(start, length);
                EXPECT_TRUE(searched->SearchTextContains(part)) << part;
                for (const std::string& other : {part + "x", "x" + part, part + part}) {
                    EXPECT_EQ(searched->SearchTextContains(other),
                              text.find(other) != std::string::npos)
                        << other;
                }
            }
        }
    }
    EXPECT_FALSE(record.SearchTextContains("402130"));
    EXPECT_FALSE(empty.SearchTextContains("90"));
}
