/*
 * Checks how rows are ordered, from the parts to the whole: the sort state of one column, the
 * comparison of two records, then the sort of a list. The comparison is tested against signs
 * written by hand and against flattened texts. It then serves as the yardstick for the sort, whose
 * result must equal std::stable_sort with that comparison, index for index, so that ties keep
 * their input order. The random lists use fixed seeds, which lets a failure be repeated.
 */
#include "list/cell_text.h"
#include "list/row_comparison.h"
#include "list/row_sort.h"
#include "list/stock_columns.h"
#include "list/stock_list_model.h"
#include "list/uSortObj.h"

#include "list_test_records.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

using enum TSortState;

namespace {

// The place in the vector is the priority: the first criterion decides, and each later one only
// breaks the ties left before it.
TSortList SortListOf(const std::vector<Criterion>& criteria) {
    TSortList sortList;
    for (const auto& criterion : criteria) {
        sortList.Items.emplace_back(criterion.Column, criterion.State);
    }
    return sortList;
}

// The order std::stable_sort gives the rows by the row comparison.
// The order the sort gives, as a plain vector to compare with.
std::vector<std::uint32_t> SortedOrder(const std::vector<const TOrmStock*>& rows,
                                       const TSortList& sortList) {
    const auto order = StableSortOrder(rows, sortList);
    return {order.begin(), order.end()};
}

// The yardstick for SortedOrder. It sorts positions, not records: result[k] is the index in rows
// of the record that belongs at place k. Starting from 0, 1, 2 makes a stable sort leave tied rows
// in input order.
std::vector<std::uint32_t> ComparedOrder(const std::vector<const TOrmStock*>& rows,
                                         const TSortList& sortList) {
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        // Must be "less than 0": a comparator that returned true for equal rows would break the
        // strict ordering std::stable_sort requires.
        return LVSTCompareNodes(sortList, rows[a], rows[b]) < 0;
    });
    return order;
}

} // namespace

TEST(SortObj, HeaderImageFollowsTheStateThroughItsCycle) {
    TSortObj criterion(4, soNone);
    EXPECT_EQ(criterion.HeaderImage(), -1);
    // Each entry is the state after one more NextState, so the walk starts at soNone and passes it
    // once to show that the cycle closes.
    const std::pair<TSortState, int> cycle[] = {
        {soAscending, 0}, {soDescending, 1}, {soNone, -1}, {soAscending, 0}};
    for (const auto& [state, image] : cycle) {
        criterion.NextState();
        EXPECT_EQ(criterion.State(), state);
        EXPECT_EQ(criterion.HeaderImage(), image);
    }
    EXPECT_EQ(criterion.Column(), 4);
}

TEST(RowComparison, ComparesEachColumnByItsKey) {
    struct MarkCase {
        const char* Name;
        int Column;
        RecordFields A;
        RecordFields B;
        int Expected; // sign of the ascending comparison
    };
    // Texts compare by unsigned bytes: 0xC3 follows 'z' (0x7A), where a signed char would put it
    // first. Notes compare as shown: "a\nc" becomes "a, c", whose third byte, a blank, sorts
    // before the 'b' of "a,b". "a\r" becomes "a, ", a prefix of "a, x".
    const MarkCase cases[] = {
        {"upper-case B before lower-case a", colSerialNo, {.SerialNo = "B"}, {.SerialNo = "a"}, -1},
        {"a prefix first", colSerialNo, {.SerialNo = "A"}, {.SerialNo = "AB"}, -1},
        {"empty first", colMaterialNo, {}, {.MaterialNo = "0"}, -1},
        {"digits before letters", colMaterialNo, {.MaterialNo = "9"}, {.MaterialNo = "A"}, -1},
        {"bytes unsigned: UTF-8 after ASCII",
         colSerialNo,
         {.SerialNo = "\xC3\xA9"},
         {.SerialNo = "z"},
         1},
        {"equal texts", colTechnology, {.Technology = "T"}, {.Technology = "T"}, 0},
        {"ID as a number", colID, {.ID = 10}, {.ID = 9}, 1},
        {"negative quantity first", colQuantity, {.Quantity = -10000}, {.Quantity = 0}, -1},
        {"0 before 0.5", colQuantity, {.Quantity = 0}, {.Quantity = 5000}, -1},
        {"0.5 before 2", colQuantity, {.Quantity = 5000}, {.Quantity = 20000}, -1},
        {"N before Y", colActive, {.IsActive = false}, {.IsActive = true}, -1},
        {"notes compare flattened", colNotes, {.Notes = "a\r\nb"}, {.Notes = "a, b"}, 0},
        {"a line break reads as a comma and a blank",
         colNotes,
         {.Notes = "a\nc"},
         {.Notes = "a,b"},
         -1},
        {"flattened notes: a prefix first", colNotes, {.Notes = "a\r"}, {.Notes = "a, x"}, -1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const TOrmStock a = MakeStock(test.A);
        const TOrmStock b = MakeStock(test.B);
        TSortList sortList;
        sortList.Items.emplace_back(test.Column, soAscending);
        const int ascending = LVSTCompareNodes(sortList, &a, &b);
        // Only the sign of the comparison counts, so any positive or negative size is reduced to 1
        // or -1.
        EXPECT_EQ((ascending > 0) - (ascending < 0), test.Expected);
        // The same criterion is turned round in place; descending must mirror the sign exactly,
        // and equal records stay equal at 0.
        sortList.Items.front().SetState(soDescending);
        const int descending = LVSTCompareNodes(sortList, &a, &b);
        EXPECT_EQ((descending > 0) - (descending < 0), -test.Expected);
    }
}

TEST(RowComparison, FallsThroughEqualAndUnknownCriteriaInPriorityOrder) {
    const TOrmStock a = MakeStock({.ID = 1, .SerialNo = "S", .Quantity = 2});
    const TOrmStock b = MakeStock({.ID = 2, .SerialNo = "S", .Quantity = 1});
    TSortList sortList;
    EXPECT_EQ(LVSTCompareNodes(sortList, &a, &b), 0);
    sortList.Items.emplace_back(colSerialNo, soAscending);
    // No column has the number 12. Such a criterion has to count as a tie, neither deciding nor
    // stopping the walk, so that the Quantity added next is still reached.
    sortList.Items.emplace_back(12, soAscending);
    EXPECT_EQ(LVSTCompareNodes(sortList, &a, &b), 0);
    sortList.Items.emplace_back(colQuantity, soAscending);
    EXPECT_GT(LVSTCompareNodes(sortList, &a, &b), 0);
    // Put at the front, ID now decides first: 1 is less than 2, which overrules Quantity, where 2
    // against 1 gave the opposite sign.
    sortList.Items.emplace(sortList.Items.begin(), colID, soAscending);
    EXPECT_LT(LVSTCompareNodes(sortList, &a, &b), 0);
    EXPECT_EQ(LVSTCompareNodes(sortList, &a, nullptr), 0);
}

// Two notes compare as their flattened texts do byte for byte (unsigned), whether they differ
// at, inside or after the first eight bytes, by a line break of any kind, or by length.
TEST(RowComparison, NotesCompareAsTheirFlattenedTexts) {
    const std::string breaks[] = {"", "\r\n", "\r", "\n", ", ", "\r\r\n", "\n\r"};
    const std::string ends[] = {"", "a", "A", "\xC3\xBC", ",", " ", "abcdefghijk", "a\r"};
    std::vector<std::string> notes;
    // The lengths lie around multiples of eight, so a break starts just before, at or just after
    // the end of an eight-byte block. A two-byte ", " can thus straddle two blocks.
    for (const std::size_t common : {0u, 5u, 7u, 8u, 9u, 16u, 23u}) {
        for (const std::string& lineBreak : breaks) {
            for (const std::string& end : ends) {
                notes.push_back(std::string(common, 'x') + lineBreak + end);
                // The same parts the other way round bring the difference to the very start. In
                // all 784 notes arise, each compared with every other and itself in both
                // directions.
                notes.push_back(end + lineBreak + std::string(common, 'x'));
            }
        }
    }
    const auto sign = [](int order) { return (order > 0) - (order < 0); };
    for (const std::string& a : notes) {
        for (const std::string& b : notes) {
            // The left side gets the raw notes, the right side flattens them first. ASSERT ends
            // the test at the first mismatch instead of reporting up to 614,656 pairs.
            ASSERT_EQ(sign(CompareFlattenedNotes(a, b)),
                      sign(FlattenNotes(a).compare(FlattenNotes(b))))
                << testing::PrintToString(a) << " against " << testing::PrintToString(b);
        }
    }
}

TEST(RowSort, OrdersExactlyAsAStableSortByTheRowComparison) {
    // Few distinct values, long shared beginnings, line breaks, bytes above 0x7F and NULs give
    // many ties and keys that differ only after the first eight bytes.
    const std::string pieces[] = {"",
                                  "a",
                                  "A",
                                  "\r\n",
                                  "\n",
                                  "\r",
                                  ", ",
                                  "\xC3\xA9",
                                  std::string(1, '\0'),
                                  "0123456789abcdef"};
    std::mt19937 random(11);
    // Joins zero to four random pieces. The index range 0 to 9 is tied to the ten entries of
    // pieces and has to change with them. The NUL piece is built by length, as a literal "\0"
    // would convert to an empty string.
    const auto text = [&] {
        std::string value;
        for (int piece = std::uniform_int_distribution<int>(0, 4)(random); piece > 0; --piece) {
            value += pieces[std::uniform_int_distribution<std::size_t>(0, 9)(random)];
        }
        return value;
    };
    const int columns[] = {
        colID,       colSerialNo, colMaterialNo, colTechnology, colModule, colLocalDescr,
        colDOPDescr, colActive,   colNotes,      colQuantity,   12};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TOrmStockList records(300);
        for (auto& record : records) {
            record.ID = std::uniform_int_distribution<std::int64_t>(-3, 3)(random);
            record.SetSerialNo(text());
            record.SetMaterialNo(text());
            record.SetTechnology(text());
            record.SetModule(text());
            record.SetDOPDescr(text());
            record.SetNotes(text());
            record.IsActive = random() % 2 == 0;
            // The values run from -2^62 to 2^62 in steps of 2^61. The outermost two differ by
            // 2^63, one more than std::int64_t holds, so a comparison by subtraction would not
            // give the right sign.
            record.Quantity = std::uniform_int_distribution<std::int64_t>(-2, 2)(random) *
                              (std::int64_t{1} << 61);
        }
        TSortList sortList;
        // One to three criteria by turns. A column may be drawn twice, even with opposite
        // directions, and the unknown column 12 may be drawn too.
        for (int criterion = 1 + round % 3; criterion > 0; --criterion) {
            sortList.Items.emplace_back(columns[random() % std::size(columns)],
                                        random() % 2 ? TSortState::soAscending
                                                     : TSortState::soDescending);
        }
        std::vector<const TOrmStock*> rows;
        for (const auto& record : records) {
            rows.push_back(&record);
        }
        std::vector<std::uint32_t> expected(rows.size());
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            return LVSTCompareNodes(sortList, rows[a], rows[b]) < 0;
        });
        ASSERT_EQ(SortedOrder(rows, sortList), expected);
    }
}

TEST(RowSort, NotesKeysReadAcrossEightByteBoundariesOrderAsTheFlattenedComparison) {
    // Every note shares a long beginning and differs near or after a multiple of eight bytes,
    // by a line break of each kind (which the flattened text lengthens by one for a lone CR or
    // LF), by letter case, or by its length; many notes are equal to others.
    const std::string breaks[] = {"\r\n", "\r", "\n", ", ", "\r\r\n", "\n\r"};
    const std::string ends[] = {"", "a", "A", "b", ",", " ", std::string(1, '\0'), "a\r"};
    TOrmStockList records;
    // Seven lengths, six breaks, eight ends and two serials make 672 records.
    for (std::size_t common = 0; common <= 18; common += 3) {
        for (const std::string& lineBreak : breaks) {
            for (const std::string& end : ends) {
                // Each note is stored twice with different serials in most cases, so a second
                // criterion has ties to settle. CR LF, CR, LF and ", " flatten alike and add
                // further ties between notes whose raw bytes differ.
                for (const std::string& serial : {end, lineBreak}) {
                    TOrmStock& record = records.emplace_back();
                    record.ID = static_cast<std::int64_t>(records.size());
                    record.SetNotes(std::string(common, 'x') + lineBreak + end);
                    record.SetSerialNo(serial);
                }
            }
        }
    }
    std::mt19937 random(5);
    std::shuffle(records.begin(), records.end(), random);
    std::vector<const TOrmStock*> rows;
    for (const auto& record : records) {
        rows.push_back(&record);
    }
    // The last list names Notes twice. Its second mention meets only rows whose notes are already
    // equal, so it must change nothing and leave the decision to SerialNo.
    const std::vector<std::vector<Criterion>> sorts = {
        {{colNotes, soAscending}},
        {{colNotes, soDescending}},
        {{colNotes, soAscending}, {colSerialNo, soDescending}},
        {{colSerialNo, soAscending}, {colNotes, soDescending}},
        {{colNotes, soDescending}, {colNotes, soAscending}, {colSerialNo, soAscending}},
    };
    for (const auto& criteria : sorts) {
        const TSortList sortList = SortListOf(criteria);
        SCOPED_TRACE(testing::Message()
                     << sortList.Items.size() << " criteria, first " << criteria.front().Column);
        const std::vector<std::uint32_t> expected = ComparedOrder(rows, sortList);
        EXPECT_EQ(SortedOrder(rows, sortList), expected);
        // Rows that stand in order already stay where they are.
        std::vector<const TOrmStock*> sorted;
        for (const std::uint32_t row : expected) {
            sorted.push_back(rows[row]);
        }
        // Sorting the sorted rows again has to give 0, 1, 2 and so on. This holds for descending
        // sorts as well: turning the direction must not turn round the tied rows.
        std::vector<std::uint32_t> unchanged(rows.size());
        std::iota(unchanged.begin(), unchanged.end(), 0u);
        EXPECT_EQ(SortedOrder(sorted, sortList), unchanged);
    }
}

TEST(RowSort, ALongListWhosePiecesAreTakenOnAllProcessorsOrdersAsTheRowComparison) {
    // Long enough that runs are taken in slices: the whole list, and by Module two runs of
    // about 75,000 rows that share their first eight bytes ("Module 1", "Module 2") and go on.
    const std::string notes[] = {"same start\r\nthen a",
                                 "same start\nthen b",
                                 "same start, then a",
                                 "same start\rthen a",
                                 "same",
                                 ""};
    std::mt19937 random(3);
    TOrmStockList records(150000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].ID = static_cast<std::int64_t>(i + 1);
        // Gives names such as "Module 17". The ninth byte is the first to differ within a run, so
        // a key of eight bytes cannot finish the sort by itself.
        records[i].SetModule("Module " + std::to_string(1 + random() % 2) +
                             std::to_string(random() % 10));
        // The six notes have only four flattened texts, because CR LF, CR and ", " before "then a"
        // read the same. Many rows therefore tie although their raw notes differ.
        records[i].SetNotes(notes[random() % std::size(notes)]);
        records[i].Quantity = static_cast<std::int64_t>(random() % 5);
    }
    std::vector<const TOrmStock*> rows;
    for (const auto& record : records) {
        rows.push_back(&record);
    }
    // Neither list has a unique key. The second has at most 20 distinct pairs of note and quantity
    // for 150,000 rows, so the order within ties is tested heavily.
    const std::vector<std::vector<Criterion>> sorts = {
        {{colModule, soAscending}, {colNotes, soDescending}},
        {{colNotes, soAscending}, {colQuantity, soDescending}},
    };
    for (const auto& criteria : sorts) {
        const TSortList sortList = SortListOf(criteria);
        SCOPED_TRACE(criteria.front().Column);
        EXPECT_EQ(SortedOrder(rows, sortList), ComparedOrder(rows, sortList));
    }
}

TEST(RowSort, SharedBeginningsAndEqualKeysOfALongListOrderAsTheRowComparison) {
    // Long enough that the whole list is sorted on all processors and its tied runs side by
    // side: serials and material numbers that share their beginning and differ within or just
    // after the first sixteen bytes, many of them equal; notes that share a long beginning and
    // differ by a line break, a letter or their end just before, at and after the multiples of
    // sixteen bytes; a local description that ties the whole list for its first sixteen bytes.
    const std::string breaks[] = {"", "\r\n", "\r", "\n", ", ", ";", "\""};
    const std::size_t differAt[] = {0, 7, 8, 15, 16, 17, 31, 32, 33, 48, 150};
    std::mt19937 random(29);
    const auto pick = [&random](std::size_t count) { return random() % count; };
    TOrmStockList records(270000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        TOrmStock& record = records[i];
        record.ID = static_cast<std::int64_t>(i + 1);
        // 300 numbers times three letters give 900 serials such as "SN-48017-B", or about 300 rows
        // for each, which leaves long tied runs to the next criterion.
        record.SetSerialNo("SN-" + std::to_string(48000 + pick(300)) + "-" +
                           std::string(1, static_cast<char>('A' + pick(3))));
        // The number is not padded, so as text the one ending in 10 sorts before the one ending in
        // 9.
        record.SetMaterialNo("A5E0000000000" + std::to_string(pick(50)));
        record.SetTechnology("Tech-" + std::to_string(1 + pick(20)));
        record.SetModule("Module " + std::to_string(1 + pick(200)));
        const std::size_t common = differAt[pick(std::size(differAt))];
        // Up to two equal letters follow the break. With no break and no letter the note is a bare
        // run of n, a prefix of the longer ones, so that length alone decides.
        record.SetNotes(std::string(common, 'n') + breaks[pick(std::size(breaks))] +
                        std::string(pick(3), static_cast<char>('a' + pick(2))));
        record.IsActive = pick(10) != 0;
        record.Quantity = static_cast<std::int64_t>(pick(4));
    }
    std::vector<const TOrmStock*> rows;
    for (const auto& record : records) {
        rows.push_back(&record);
    }
    // The last list ends with ID, which is unique here, so its order is complete. The others can
    // leave ties, where the input order has to survive work split over several threads.
    const std::vector<std::vector<Criterion>> sorts = {
        {{colSerialNo, soDescending}, {colNotes, soAscending}},
        {{colNotes, soAscending}, {colMaterialNo, soDescending}},
        {{colLocalDescr, soAscending}, {colQuantity, soDescending}},
        {{colActive, soDescending}, {colMaterialNo, soAscending}, {colID, soDescending}},
    };
    for (const auto& criteria : sorts) {
        const TSortList sortList = SortListOf(criteria);
        SCOPED_TRACE(testing::Message()
                     << sortList.Items.size() << " criteria, first " << criteria.front().Column);
        EXPECT_EQ(SortedOrder(rows, sortList), ComparedOrder(rows, sortList));
    }
}
