#include "fixed_width_measurer.h"
#include "labels/add_label_page.h"
#include "labels/label_tape.h"
#include "labels/page_units.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>

// A row in a test's name: its tape's word.
static void PrintTo(const LabelTapeInfo& tape, std::ostream* out) {
    *out << tape.CliWord << " mm tape";
}

namespace {

// Each row of the tape table, as the next tape added will be: a row of its own for its
// enumerator and its words, and a label page that fits the tape at the row's scale.
class EveryTape : public ::testing::TestWithParam<LabelTapeInfo> {};

// How many rows give `field` the same value as the row under test.
template <typename Field> long RowsSharing(const LabelTapeInfo& tape, Field field) {
    return std::count_if(std::begin(kLabelTapes), std::end(kLabelTapes),
                         [&](const LabelTapeInfo& other) {
                             return std::string(other.*field) == std::string(tape.*field);
                         });
}

TEST_P(EveryTape, IsTheOneRowOfItsEnumeratorAndOfEachOfItsWords) {
    const LabelTapeInfo& tape = GetParam();
    EXPECT_EQ(std::count_if(std::begin(kLabelTapes), std::end(kLabelTapes),
                            [&](const LabelTapeInfo& other) { return other.Tape == tape.Tape; }),
              1);
    EXPECT_STREQ(TapeInfo(tape.Tape).CliWord, tape.CliWord);
    ASSERT_NE(TapeOfCliWord(tape.CliWord), nullptr);
    EXPECT_EQ(TapeOfCliWord(tape.CliWord)->Tape, tape.Tape);
    for (const auto field : {&LabelTapeInfo::DialogTitle, &LabelTapeInfo::ActionName,
                             &LabelTapeInfo::MenuCaption, &LabelTapeInfo::CliWord}) {
        EXPECT_GT(std::strlen(tape.*field), 0u);
        EXPECT_EQ(RowsSharing(tape, field), 1) << tape.*field;
    }
    EXPECT_NE(TapeCliWords("|").find(tape.CliWord), std::string::npos);
    // The action follows another one, never itself.
    EXPECT_STRNE(tape.ActionAfter, tape.ActionName);
    EXPECT_EQ(std::string(tape.ActionName).rfind("act_", 0), 0u);
}

TEST_P(EveryTape, ItsContentFitsTheTapeAndTheLayoutFitsItsContent) {
    const LabelTapeInfo& tape = GetParam();
    EXPECT_GT(tape.ContentHeightMm, 0);
    EXPECT_LE(tape.ContentHeightMm, tape.WidthMm);
    EXPECT_GE(tape.EdgeMarginMm(), 0);
    EXPECT_GT(tape.Scale, 0);
    // Two 5 mm text lines, or 10 mm bars, at the row's scale.
    EXPECT_LE(10 * tape.Scale, tape.ContentHeightMm + 1e-9);
}

TEST_P(EveryTape, ItsLabelIsAPageOfItsWidthWithTheObjectsAtItsScale) {
    const LabelTapeInfo& tape = GetParam();
    FixedWidthMeasurer measurer;
    measurer.Widths = {{"M", 40}, {"Description", 90}, {"S1", 20}};
    for (const int dpi : {0, 180}) {
        const LabelPage page = AddLabelPage({tape.Tape, "M", "S1", "Description", LabelOptions()},
                                            DotGrid(dpi), measurer);
        EXPECT_EQ(page.Content.Tape, tape.Tape);
        EXPECT_EQ(page.PaperHeight, tape.WidthMm) << dpi;
        EXPECT_NEAR(page.TopMargin, tape.EdgeMarginMm(), 1e-9);
        EXPECT_NEAR(page.BottomMargin, tape.EdgeMarginMm(), 1e-9);
        EXPECT_EQ(page.LeftMargin, tape.SideMarginMm);
        EXPECT_EQ(page.RightMargin, tape.SideMarginMm);
        const double content = tape.ContentHeightMm * kPixelsPerMm;
        ASSERT_EQ(page.Texts.size(), 2u);
        for (const LabelText& text : page.Texts) {
            EXPECT_NEAR(text.Height, 5 * kPixelsPerMm * tape.Scale, 1e-9);
            EXPECT_LE(text.Top + text.Height, content + 1e-9);
            EXPECT_EQ(text.Font.PointSize, 11 * tape.Scale);
        }
        ASSERT_EQ(page.Barcodes.size(), 1u);
        EXPECT_NEAR(page.Barcodes[0].Height, 10 * kPixelsPerMm * tape.Scale, 1e-9);
        EXPECT_LE(page.Barcodes[0].Top + page.Barcodes[0].Height, content + 1e-9);
        EXPECT_EQ(page.Barcodes[0].Font.PointSize, 9 * tape.Scale);
    }
}

INSTANTIATE_TEST_SUITE_P(Tapes, EveryTape, ::testing::ValuesIn(kLabelTapes),
                         [](const auto& info) { return std::string("Tape") + info.param.CliWord; });

TEST(TapeWords, NoOtherWordNamesATape) {
    for (const char* word : {"", "12mm", "1", "09", " 9", "9 "}) {
        EXPECT_EQ(TapeOfCliWord(word), nullptr) << word;
    }
    EXPECT_EQ(TapeCliWords(" or "), "12 or 9");
}

} // namespace
