/*
 * Checks the geometry, fonts and barcode data of the label pages AddLabelPage builds, first on
 * both tapes without a printer's dot grid, then for given resolutions. Tests with exact numbers
 * feed text widths through FixedWidthMeasurer, while those that check bounds or printer dots
 * mostly measure real fonts. Objects on a page are placed in pixels at 96 dpi counted from the
 * left and top margins, but paper sizes and margins are in millimetres, so most expectations
 * convert between the two. The last tests cover laying a finished report out again for a printer
 * and the warnings about characters the bars cannot hold.
 */
#include "breaking_serials.h"
#include "fixed_width_measurer.h"
#include "labels/add_label_page.h"
#include "labels/label_font.h"
#include "labels/text_measure.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Pixels per millimetre at 96 dpi: 96 / 25.4, rounded to five decimals.
constexpr double kMm = 3.77953;

// Runs each test once per tape. Report gathers the pages a test adds, so the newest page is the
// last one.
class LabelLayout : public ::testing::TestWithParam<LabelTape> {
protected:
    // Measuring happens during this call, so Measurer.Widths must be set before it. DotGrid(0)
    // stands for no printer: the bars keep their 1.1 px units and are not moved onto dots.
    const LabelPage& Add(const QString& materialNo, const QString& serialNo,
                         const QString& localDescr, const LabelOptions& options = {}) {
        Report.AddPage() = AddLabelPage({GetParam(), materialNo, serialNo, localDescr, options},
                                        DotGrid(0), Measurer);
        return Report.Page(Report.PageCount() - 1);
    }

    LabelReport Report;
    FixedWidthMeasurer Measurer;
};

TEST_P(LabelLayout, WorkedExampleKeepsItsWidthOrWidensForTheQuietZone) {
    // The worked example: bars of 111 units, a text line of 120 px. A serial text of 34 px
    // gives a barcode object of 0.8 x 160.1 = 128.08 px, narrower than the 122.1 px of bars
    // and the 11 px quiet zone after them; a text of 200 px gives 0.8 x 326.1 = 260.88 px.
    const struct {
        // The serial's text width goes into 0.8 x (122.1 + 4 + text): 34 gives 128.08 and 200
        // gives 260.88. The barcode takes the larger of that and 133.1, the bars with ten units of
        // 1.1 px after them.
        double SerialWidth;
        double BarcodeWidth;
    } cases[] = {{34, 122.1 + 11}, {200, 260.88}};
    for (const auto& test : cases) {
        Measurer.Widths = {{"MAT-1", 118}, {"Tech: Module", 90}, {"A1-23", test.SerialWidth}};
        // The width is read from the assigned page and then compared with the page fetched from
        // the report, which shows that the report holds what the layout returned.
        const double paperWidth =
            (Report.AddPage() =
                 AddLabelPage({GetParam(), "MAT-1", "A1-23", "Tech: Module", LabelOptions()},
                              DotGrid(0), Measurer))
                .PaperWidth;
        const LabelPage& page = Report.Page(Report.PageCount() - 1);
        EXPECT_EQ(page.PaperWidth, paperWidth);
        ASSERT_EQ(page.Texts.size(), 2u);
        ASSERT_EQ(page.Barcodes.size(), 1u);
        const LabelBarcode& barcode = page.Barcodes[0];
        EXPECT_NEAR(barcode.BarsWidth(), 122.1, 1e-9);
        EXPECT_NEAR(barcode.Width, test.BarcodeWidth, 1e-9) << test.SerialWidth;
        // The text column is 120 px: the wider line, 118, and a gap of 1 px on either side. The
        // barcode follows 3 mm later.
        EXPECT_NEAR(barcode.Left, 120 + 3 * kMm, 1e-9);
        // The 9 mm are the two 3 mm margins and the 3 mm between texts and barcode. With the short
        // serial the paper is 9 + 253.1 / 3.77953, about 75.97 mm.
        EXPECT_NEAR(paperWidth, 9 + (120 + test.BarcodeWidth) / kMm, 1e-9) << test.SerialWidth;
    }
}

TEST_P(LabelLayout, PlacesTheObjectsAndMarginsOnEitherTape) {
    Measurer.Widths = {{"M", 40}, {"Longer description", 100}};
    const LabelPage& page = Add("M", "S1", "Longer description");

    EXPECT_EQ(page.Orientation, LabelOrientation::Landscape);
    // The label lies on its side, so the width of the tape is the height of the page.
    EXPECT_EQ(page.PaperHeight, TapeInfo(GetParam()).WidthMm);
    EXPECT_EQ(page.LeftMargin, 3);
    EXPECT_EQ(page.RightMargin, 3);
    EXPECT_EQ(page.TopMargin, 1);
    EXPECT_EQ(page.BottomMargin, 1);

    // The 10 mm layout of 12 mm tape shrinks to the 7 mm between the margins of 9 mm tape.
    const double content = (page.PaperHeight - 2) * kMm;
    const LabelText& first = page.Texts[0];
    const LabelText& second = page.Texts[1];
    EXPECT_EQ(first.Text, "M");
    EXPECT_EQ(second.Text, "Longer description");
    // Both boxes take the width of the wider text, 100 + 2, and half the content height each:
    // about 18.9 px on 12 mm tape and 13.2 px on 9 mm tape.
    EXPECT_EQ(first.Bounds(), QRectF(0, 0, 102, content / 2));
    EXPECT_EQ(second.Bounds(), QRectF(0, content / 2, 102, content / 2));
    EXPECT_EQ(first.GapX, 1);
    EXPECT_EQ(first.GapY, 1);

    const LabelBarcode& barcode = page.Barcodes[0];
    EXPECT_EQ(barcode.Text(), "S1");
    EXPECT_EQ(barcode.Top, 0);
    EXPECT_NEAR(barcode.Height, content, 1e-9);
    // The bars keep their widths on both tapes.
    EXPECT_EQ(barcode.Zoom, 1.1);
    EXPECT_EQ(barcode.BarInset, 0);
}

// The measured width is rounded first and the two 1 px gaps are added after: 118.5 goes down to
// 118 and gives 120, 119.5 goes up to 120 and gives 122, and 0.4 leaves the gaps alone.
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

TEST_P(LabelLayout, EmptyTextsAddNothingButTheGaps) {
    // The measurer would answer 50 for an empty text, so a box 2 px wide shows that the layout
    // does not use that answer.
    Measurer.Widths = {{"", 50}};
    const LabelPage& page = Add("", "1", "");
    EXPECT_EQ(page.Texts[0].Width, 2);
    EXPECT_NEAR(page.Barcodes[0].Left, 2 + 3 * kMm, 1e-9);
}

TEST_P(LabelLayout, AnEmptySerialGetsNoBarsAndThePageEndsAfterItsTexts) {
    Measurer.Widths = {{"", 50}};
    const LabelPage& page = Add("", "", "");
    EXPECT_EQ(page.Texts[0].Width, 2);
    EXPECT_TRUE(page.Barcodes.empty());
    // Without a barcode the 3 mm gap before it goes too: only the two 3 mm margins and the 2 px
    // text column remain.
    EXPECT_NEAR(page.PaperWidth, 6 + 2 / kMm, 1e-9);
}

TEST_P(LabelLayout, TextOptionsReachOnlyTheTextLinesAndBarcodeOptionsOnlyTheBarcode) {
    LabelOptions textBold;
    textBold.TextFontName = "Serif";
    textBold.TextBold = true;
    textBold.TextFontSize = 20;
    textBold.BarcodeFontName = "Mono";
    LabelOptions barcodeBold;
    barcodeBold.BarcodeBold = true;

    // Text sizes shrink with the height between the margins: 7 mm against 10 mm on 9 mm tape.
    const double scale = (TapeInfo(GetParam()).WidthMm - 2) / 10;
    // The scale is 1 on 12 mm tape and 0.7 on 9 mm tape, where 20 pt becomes 14 pt and the
    // barcode's default 9 pt becomes 6.3 pt.
    const LabelPage& bold = Add("M", "S", "D", textBold);
    for (const LabelText& text : bold.Texts) {
        EXPECT_EQ(text.Font, (LabelFont{"Serif", 20 * scale, true}));
    }
    EXPECT_EQ(bold.Barcodes[0].Font, (LabelFont{"Mono", 9 * scale, false}));

    const LabelPage& regular = Add("M", "S", "D", barcodeBold);
    for (const LabelText& text : regular.Texts) {
        EXPECT_EQ(text.Font, (LabelFont{"Arial", 11 * scale, false}));
    }
    EXPECT_EQ(regular.Barcodes[0].Font, (LabelFont{"Arial", 9 * scale, true}));
}

TEST_P(LabelLayout, BarsKeepAQuietZoneAndThePaperIsNeverNarrowerThanBefore) {
    const FontMetricsMeasurer measurer;
    const LabelOptions options = DefaultLabelOptions();
    for (const double ratio : {2.0, 3.0}) {
        for (const char* serial : kBreakingSerials) {
            // 0 lays out without a printer grid; the other two make the bars snap to dots, which
            // must not eat into the quiet zone.
            for (const int dpi : {0, 180, 360}) {
                LabelOptions withRatio = options;
                withRatio.WideBarRatio = ratio;
                Report.AddPage() = AddLabelPage(
                    {GetParam(), "MAT-1", QString::fromUtf8(serial), "Tech: Pump", withRatio},
                    DotGrid(dpi), measurer);
                const LabelPage& page = Report.Page(Report.PageCount() - 1);
                const LabelBarcode& barcode = page.Barcodes[0];
                // Measured from the paper's left edge, so the margin is added to the barcode's
                // position within the content.
                const double barsEnd = page.LeftMargin * kMm + barcode.Left + barcode.BarsWidth();
                const double rightMargin = (page.PaperWidth - page.RightMargin) * kMm;
                // The ten narrow units must fit before the right margin begins; the margin does
                // not count towards them.
                EXPECT_GE(rightMargin - barsEnd, 10 * barcode.Zoom - 1e-9)
                    << serial << " at " << dpi << " dpi, ratio " << ratio;
                EXPECT_GE(page.LeftMargin * kMm + barcode.Left - page.Texts[0].Width,
                          10 * barcode.Zoom - 1e-9)
                    << serial;

                // The width the layout always had: 0.8 of bars of 1.1 px units and their
                // text, beside the text column.
                const LabelBarcode before(QString::fromUtf8(serial), ratio);
                // This barcode never passes through the page layout, so the dot grid does not
                // touch its units. It takes only the page's font, so that its text measures as the
                // printed one does.
                LabelBarcode measured = before;
                measured.Font = barcode.Font;
                const double beforeWidth =
                    9 + (page.Texts[0].Width + 0.8 * measured.MeasuredWidth(measurer)) / kMm;
                EXPECT_GE(page.PaperWidth, beforeWidth - 1e-9) << serial << " at " << dpi;
            }
        }
    }
}

TEST_P(LabelLayout, EveryObjectStaysOnTheTapeWithRoomForItsText) {
    const FontMetricsMeasurer measurer;
    const LabelOptions options = DefaultLabelOptions();
    for (const bool bold : {false, true}) {
        LabelOptions withBold = options;
        withBold.TextBold = bold;
        withBold.BarcodeBold = bold;
        // The letters g, j, p, q and y reach below the baseline, and bold is tried as well, so the
        // boxes are checked with demanding text.
        Report.AddPage() = AddLabelPage({GetParam(), "gjpqy-MAT", "SN-1", "Tech: gjpqy", withBold},
                                        DotGrid(0), measurer);
        const LabelPage& page = Report.Page(Report.PageCount() - 1);
        const double content = (page.PaperHeight - page.TopMargin - page.BottomMargin) * kMm;
        for (const LabelText& text : page.Texts) {
            EXPECT_LE(text.Top + text.Height, content + 1e-9);
            // Descenders included, a line of the text fits its box.
            EXPECT_LE(measurer.LineHeight(text.Font), text.Height) << text.Text.toStdString();
        }
        const LabelBarcode& barcode = page.Barcodes[0];
        EXPECT_LE(barcode.Top + barcode.Height, content + 1e-9);
        // The bars keep at least half of the barcode's height beside the line of text.
        EXPECT_GE(barcode.Height - measurer.LineHeight(barcode.Font), barcode.Height / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Tapes, LabelLayout,
                         ::testing::Values(LabelTape::Tape12mm, LabelTape::Tape9mm),
                         [](const auto& info) {
                             // Names must be unique within the suite, so a tape added to the
                             // values needs a name of its own here; as it stands it would also be
                             // called Tape9mm.
                             return info.param == LabelTape::Tape12mm ? "Tape12mm" : "Tape9mm";
                         });

TEST(RealTextMeasurer, BoldWidensTheTextAndEmptyTextMeasuresNothing) {
    const FontMetricsMeasurer measurer;
    const LabelFont regular{"Arial", 11, false};
    const LabelFont bold{"Arial", 11, true};
    EXPECT_EQ(measurer.WidestLine(QString(), regular), 0);
    EXPECT_GT(measurer.WidestLine("MATERIAL 42", bold),
              measurer.WidestLine("MATERIAL 42", regular));
    // A text of several lines measures as its longest line, not as the sum of its lines.
    EXPECT_EQ(measurer.WidestLine("short\nthe longer line", regular),
              measurer.WidestLine("the longer line", regular));
    // 11 pt at 96 dpi is 14.67 px: a line of it is taller than its em.
    EXPECT_GT(measurer.LineHeight(regular), 11 * 96.0 / 72);
}

} // namespace

namespace {

// Bars laid out for a printer fall on its dots: a narrow unit of whole dots nearest to 1.1 px at
// 96 dpi (at least two), bars starting on a grid line, and a page of whole dots (and of whole
// points where the grid allows, as the tape drivers round page sizes to points).
TEST(PrinterLayout, BarsAndPaperFallOnWholeDots) {
    // DotsPerUnit is 1.1 x Dpi / 96 rounded: 180 gives 2.06 and so 2, 600 gives 6.875 and so 7.
    // Whole points and whole dots meet every 5 dots at 180 dpi and every 25 at 300, but at 203
    // only at full inches, so that case is excused.
    const struct {
        int Dpi;
        int DotsPerUnit;
        bool WholePoints;
    } cases[] = {{180, 2, true}, {203, 2, false}, {300, 3, true}, {360, 4, true}, {600, 7, true}};
    const FontMetricsMeasurer measurer;
    const LabelOptions options = DefaultLabelOptions();
    for (const auto& test : cases) {
        for (const char* serial : kBreakingSerials) {
            LabelReport report;
            LabelOptions narrow = options;
            narrow.WideBarRatio = 2.0;
            report.AddPage() = AddLabelPage(
                {LabelTape::Tape12mm, "MAT-1", QString::fromUtf8(serial), "Tech: Pump", narrow},
                DotGrid(test.Dpi), measurer);
            const LabelPage& page = report.Page(0);
            const LabelBarcode& barcode = page.Barcodes[0];
            const double dotsPerPixel = test.Dpi / 96.0;
            // Zoom is the narrow unit in pixels; at 180 dpi two dots are about 1.067 px.
            EXPECT_NEAR(barcode.Zoom * dotsPerPixel, test.DotsPerUnit, 1e-9) << test.Dpi;
            // On a printer grid the inset is a quarter of a dot, whatever the resolution; without
            // a grid it is 0.
            EXPECT_NEAR(barcode.BarInset * dotsPerPixel, 0.25, 1e-9) << test.Dpi;
            // Dots are counted from the paper's edge, so the left margin belongs in the sum.
            const double leftDots = (page.LeftMargin * kMm + barcode.Left) * dotsPerPixel;
            EXPECT_NEAR(leftDots, std::round(leftDots), 1e-6) << test.Dpi << " " << serial;
            const double paperDots = page.PaperWidth / 25.4 * test.Dpi;
            EXPECT_NEAR(paperDots, std::round(paperDots), 1e-9) << test.Dpi << " " << serial;
            if (test.WholePoints) {
                const double points = page.PaperWidth / 25.4 * 72;
                EXPECT_NEAR(points, std::round(points), 1e-9) << test.Dpi << " " << serial;
            }
            EXPECT_EQ(page.DotsPerInch, test.Dpi);
            EXPECT_EQ(page.Content.SerialNo, QString::fromUtf8(serial));
        }
    }
}

TEST(PrinterLayout, PaperKeepsClearOfThePageLengthsTheDriverNames) {
    // Labels of 270 to 300 points at 180 dpi; the driver names a size 284 points long.
    FixedWidthMeasurer measurer;
    // Unhindered, the paper would run from about 221 to 311 points, so the sweep passes the named
    // size from below to above. A text of 354 px would land on it: 356 px are 267 points and the
    // margins add 17.
    for (double text = 270; text <= 390; text += 2) {
        measurer.Widths = {{"T", text}};
        LabelReport report;
        report.AddPage() = AddLabelPage({LabelTape::Tape12mm, "T", "", "", LabelOptions()},
                                        DotGrid(180, {284}), measurer);
        const double points = report.Page(0).PaperWidth / 25.4 * 72;
        EXPECT_GE(std::abs(points - 284), 6 - 1e-9) << text;
        // The same label without a named size is the lower bound: the layout may only lengthen the
        // paper to keep clear. A label that would end between 278 and 290 points therefore has to
        // grow to at least 290.
        LabelReport free;
        free.AddPage() = AddLabelPage({LabelTape::Tape12mm, "T", "", "", LabelOptions()},
                                      DotGrid(180), measurer);
        EXPECT_GE(report.Page(0).PaperWidth, free.Page(0).PaperWidth - 1e-9) << text;
    }
}

TEST(PrinterLayout, LaysTheSameLabelsOutAgainForAPrinter) {
    const FontMetricsMeasurer measurer;
    LabelOptions options = DefaultLabelOptions();
    options.TextBold = true;
    options.WideBarRatio = 2.2;
    LabelReport report;
    for (const char* serial : {"A1", "sn-7", "Ä-100"}) {
        TOrmStock stock;
        stock.SetSerialNo(serial);
        stock.SetMaterialNo("MAT");
        AddStockLabel(LabelTape::Tape9mm, report, stock, options, measurer);
    }
    // The source report was laid out without a printer. The new one must change the bars to whole
    // dots yet keep tape, fonts, serials and options.
    const LabelReport printed = LayOutForPrinter(report, DotGrid(180), measurer);
    ASSERT_EQ(printed.PageCount(), 3);
    for (int index = 0; index < 3; ++index) {
        const LabelPage& page = printed.Page(index);
        EXPECT_EQ(page.DotsPerInch, 180);
        EXPECT_EQ(page.PaperHeight, 9);
        EXPECT_EQ(page.Barcodes[0].Text(), report.Page(index).Barcodes[0].Text());
        EXPECT_EQ(page.Texts[0].Font, report.Page(index).Texts[0].Font);
        // The ratio survives as it was set, although the bars themselves use a whole number of
        // units for a wide element.
        EXPECT_EQ(page.Barcodes[0].WideBarRatio(), 2.2);
        EXPECT_NEAR(page.Barcodes[0].Zoom, 2 * 96.0 / 180, 1e-9);
    }
    // Labels are numbered from 1. The second one is not named, because lower case letters are
    // encoded as capitals and so are not lost.
    EXPECT_EQ(LabelsLosingCharacters(printed), QStringList({"label 3, \"Ä-100\": \"Ä\""}));
}

} // namespace

namespace {

// The text beneath the bars is what a scanner returns from them, not the serial as stored; a
// serial with nothing Code 39 can encode, or none at all, gets no bars, its texts kept and its
// label named.
TEST(BarcodeData, TheBarsHoldAndShowTheEncodedCharactersOnly) {
    const struct {
        const char* Serial;
        const char* Data;
        bool Bars;
    } cases[] = {
        {"abc123xyz", "ABC123XYZ", true},
        {"AB*CD", "ABCD", true},
        {"Ä-100", "-100", true},
        {"Ä", "", false},
        {"ä*€", "", false},
        {"", "", false},
    };
    // The widths make the page length tell which first line was laid out: 60 + 2 px for the
    // material number alone, 70 + 2 px with the serial after it. A line missing from the table
    // measures 0, which would leave "Pump" the widest at 42 px.
    FixedWidthMeasurer measurer;
    // The first text line shows a serial the bars cannot hold after the material number.
    measurer.Widths = {{"MAT-1", 60}, {"MAT-1 · Ä", 70}, {"MAT-1 · ä*€", 70}, {"Pump", 40}};
    for (const auto& test : cases) {
        // A fresh report for each case keeps the label's number in the warning at 1.
        LabelReport report;
        report.AddPage() = AddLabelPage(
            {LabelTape::Tape12mm, "MAT-1", QString::fromUtf8(test.Serial), "Pump", LabelOptions()},
            DotGrid(0), measurer);
        const LabelPage& page = report.Page(0);
        // Stops the test on a wrong count, since the checks below index the first barcode.
        ASSERT_EQ(page.Barcodes.size(), test.Bars ? 1u : 0u) << test.Serial;
        EXPECT_EQ(page.Texts.size(), 2u) << test.Serial;
        if (test.Bars) {
            EXPECT_EQ(page.Barcodes[0].Data(), QString::fromUtf8(test.Data)) << test.Serial;
            // Text() gives the serial as stored, while Data() gives what the bars encode:
            // "abc123xyz" against "ABC123XYZ".
            EXPECT_EQ(page.Barcodes[0].Text(), QString::fromUtf8(test.Serial));
        } else {
            // The label is as long as its texts and margins.
            EXPECT_NEAR(page.PaperWidth, 6 + (*test.Serial == '\0' ? 62 : 72) / kMm, 1e-9)
                << test.Serial;
            // arg() fills both places of %1, which fits because in these cases every character of
            // the serial is lost. A label with no serial has no lost characters to list and gets
            // its own wording.
            const QString warning =
                *test.Serial == '\0'
                    ? QStringLiteral("label 1, \"\": nothing to encode (no barcode)")
                    : QStringLiteral("label 1, \"%1\": \"%1\" (no barcode)")
                          .arg(QString::fromUtf8(test.Serial));
            EXPECT_EQ(LabelsLosingCharacters(report), QStringList(warning));
        }
    }
}

} // namespace
