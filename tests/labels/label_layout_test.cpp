#include "fixed_width_measurer.h"
#include "labels/add_label_page.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kMm = 3.77953;

class LabelLayout : public ::testing::TestWithParam<LabelTape> {
protected:
    const LabelPage& Add(const QString& materialNo, const QString& serialNo,
                         const QString& localDescr, const LabelOptions& options = {}) {
        AddLabelPage(GetParam(), Report, materialNo, serialNo, localDescr, options.TextFontName,
                     options.BarcodeFontName, options.TextBold, options.BarcodeBold,
                     options.TextFontSize, options.WideBarRatio, Measurer);
        return Report.Page(Report.PageCount() - 1);
    }

    LabelReport Report;
    FixedWidthMeasurer Measurer;
};

TEST_P(LabelLayout, WorkedExampleGivesItsPaperWidth) {
    Measurer.Widths = {{"MAT-1", 118}, {"Tech: Module", 90}, {"A1-23", 34}};
    const double paperWidth = AddLabelPage(GetParam(), Report, "MAT-1", "A1-23", "Tech: Module",
                                           "Arial", "Arial", false, false, 11, 3.0, Measurer);
    EXPECT_EQ(std::round(paperWidth * 100) / 100, 74.64);

    const LabelPage& page = Report.Page(0);
    EXPECT_EQ(page.PaperWidth, paperWidth);
    ASSERT_EQ(page.Texts.size(), 2u);
    ASSERT_EQ(page.Barcodes.size(), 1u);
    const LabelBarcode& barcode = page.Barcodes[0];
    EXPECT_NEAR(barcode.BarsWidth(), 122.1, 1e-9);
    EXPECT_NEAR(barcode.Width, 128.08, 1e-9);
    EXPECT_NEAR(barcode.Left, 120 + 3 * kMm, 1e-9);
}

TEST_P(LabelLayout, PlacesTheObjectsAndMarginsOnEitherTape) {
    Measurer.Widths = {{"M", 40}, {"Longer description", 100}};
    const LabelPage& page = Add("M", "S1", "Longer description");

    EXPECT_EQ(page.Orientation, LabelOrientation::Landscape);
    EXPECT_EQ(page.PaperHeight, static_cast<double>(GetParam()));
    EXPECT_EQ(page.LeftMargin, 3);
    EXPECT_EQ(page.RightMargin, 3);
    EXPECT_EQ(page.TopMargin, 1);
    EXPECT_EQ(page.BottomMargin, 1);

    const LabelText& first = page.Texts[0];
    const LabelText& second = page.Texts[1];
    EXPECT_EQ(first.Text, "M");
    EXPECT_EQ(second.Text, "Longer description");
    EXPECT_EQ(first.Bounds(), QRectF(0, 0, 102, 5 * kMm));
    EXPECT_EQ(second.Bounds(), QRectF(0, 5 * kMm, 102, 5 * kMm));
    EXPECT_EQ(first.GapX, 1);
    EXPECT_EQ(first.GapY, 1);

    const LabelBarcode& barcode = page.Barcodes[0];
    EXPECT_EQ(barcode.Text(), "S1");
    EXPECT_EQ(barcode.Top, 0);
    EXPECT_EQ(barcode.Height, 10 * kMm);
    EXPECT_EQ(barcode.Zoom, 1.1);
}

TEST_P(LabelLayout, TextWidthRoundsHalfToEven) {
    const struct {
        double Measured;
        double Width;
    } cases[] = {{117.5, 120}, {118.5, 120}, {119.5, 122}, {0.4, 2}};
    for (const auto& test : cases) {
        Measurer.Widths = {{"T", test.Measured}};
        EXPECT_EQ(Add("T", "1", "").Texts[0].Width, test.Width) << test.Measured;
    }
}

TEST_P(LabelLayout, EmptyTextsAndSerialAddNothingButTheGaps) {
    Measurer.Widths = {{"", 50}};
    const LabelPage& page = Add("", "", "");
    EXPECT_EQ(page.Texts[0].Width, 2);
    EXPECT_NEAR(page.Barcodes[0].Left, 2 + 3 * kMm, 1e-9);
    // Start and stop only, and no text width added beside the bars.
    EXPECT_NEAR(page.Barcodes[0].Width, 0.8 * 31 * 1.1, 1e-9);
}

TEST_P(LabelLayout, TextOptionsReachOnlyTheTextLinesAndBarcodeOptionsOnlyTheBarcode) {
    LabelOptions textBold;
    textBold.TextFontName = "Serif";
    textBold.TextBold = true;
    textBold.TextFontSize = 20;
    textBold.BarcodeFontName = "Mono";
    LabelOptions barcodeBold;
    barcodeBold.BarcodeBold = true;

    const LabelPage& bold = Add("M", "S", "D", textBold);
    for (const LabelText& text : bold.Texts) {
        EXPECT_EQ(text.Font, (LabelFont{"Serif", 20, true}));
    }
    EXPECT_EQ(bold.Barcodes[0].Font, (LabelFont{"Mono", 9, false}));

    const LabelPage& regular = Add("M", "S", "D", barcodeBold);
    for (const LabelText& text : regular.Texts) {
        EXPECT_EQ(text.Font, (LabelFont{"Arial", 11, false}));
    }
    EXPECT_EQ(regular.Barcodes[0].Font, (LabelFont{"Arial", 9, true}));
}

INSTANTIATE_TEST_SUITE_P(Tapes, LabelLayout,
                         ::testing::Values(LabelTape::Tape12mm, LabelTape::Tape9mm),
                         [](const auto& info) {
                             return info.param == LabelTape::Tape12mm ? "Tape12mm" : "Tape9mm";
                         });

TEST(RealTextMeasurer, BoldWidensTheTextAndEmptyTextMeasuresNothing) {
    const FontMetricsMeasurer measurer;
    const LabelFont regular{"Arial", 11, false};
    const LabelFont bold{"Arial", 11, true};
    EXPECT_EQ(measurer.WidestLine(QString(), regular), 0);
    EXPECT_GT(measurer.WidestLine("MATERIAL 42", bold),
              measurer.WidestLine("MATERIAL 42", regular));
    EXPECT_EQ(measurer.WidestLine("short\nthe longer line", regular),
              measurer.WidestLine("the longer line", regular));
    // 11 pt at 96 dpi is 14.67 px: a line of it is taller than its em.
    EXPECT_GT(measurer.LineHeight(regular), 11 * 96.0 / 72);
}

} // namespace
