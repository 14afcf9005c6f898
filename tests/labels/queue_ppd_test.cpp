/*
 * Feeds short PPD fragments to the functions that read a print queue's capabilities and checks the
 * numbers they return. Most tests are tables of a fragment and its expected result, with fallbacks
 * and missing entries among the rows. PPD lengths are in points, 72 to the inch, so results in
 * millimetres are expected as points * 25.4 / 72.
 */
#include "labels/queue_ppd.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(PpdResolution, TakesTheDefaultResolutionElseTheOneTheDriverRendersAt) {
    // Along is the resolution in the tape's direction and Across the one over its width, so
    // 360x180dpi gives Along 180 and Across 360. A default wins over the renderer's setting, as
    // 203 does over 180, and zeros stand for a PPD that names neither.
    const struct {
        const char* Ppd;
        int Along;
        int Across;
    } cases[] = {
        {"*DefaultResolution: 360dpi\n*Resolution 360dpi/360 dpi: \"\"\n", 360, 360},
        // A mode of two resolutions names the dots across the tape first.
        {"*DefaultResolution: 360x180dpi\n", 180, 360},
        {"*DefaultResolution: 360x720dpi\n", 720, 360},
        // The tape printers' PPDs of 180 dpi name no default, only the renderer's setting.
        {"*FoomaticRIPOption Resolution: enum CmdLine A 100\n"
         "*FoomaticRIPOptionSetting Resolution=180dpi: \" -r180x180\"\n",
         180, 180},
        {"*FoomaticRIPOptionSetting Resolution=360x180dpi: \" -r360x180\"\n", 180, 360},
        {"*DefaultResolution: 203dpi\n*FoomaticRIPOptionSetting Resolution=180dpi: \"\"\n", 203,
         203},
        {"*PageSize tz-12/12mm: \"\"\n", 0, 0},
        {"", 0, 0},
    };
    for (const auto& test : cases) {
        const PrintResolution resolution = PpdResolution(test.Ppd);
        EXPECT_EQ(resolution.Along, test.Along) << test.Ppd;
        EXPECT_EQ(resolution.Across, test.Across) << test.Ppd;
    }
}

TEST(PpdPageLengths, ListsTheLengthOfEveryNamedPaperAndOfItsPrintableArea) {
    const QByteArray ppd =
        "*DefaultPaperDimension: tz-24\n"
        "*ImageableArea tz-9/9mm (TZ Tape): \"0 0 26 284\"\n"
        "*PaperDimension tz-9/9mm (TZ Tape): \"26 284\"\n"
        "*PaperDimension tz-12/12mm (TZ Tape): \"34 284.5\"\n"
        "*PaperDimension A4/A4: \"595 842\"\n"
        // A LabelManager's label: 30 points of leader and trailer.
        "*ImageableArea w35h252.1/12 mm (1/2\") Label: \"5.60 30.00 28.80 222.00\"\n"
        "*PaperDimension w35h252.1/12 mm (1/2\") Label: \"34.40 252.00\"\n";
    // The order counts, as whole vectors are compared. The last label gives 252 for its paper,
    // then 222 - 30 = 192 for its printable area. The 284 of tz-9 is both its paper and its area,
    // yet is listed once.
    EXPECT_EQ(PpdPageLengths(ppd), (std::vector<double>{284, 284.5, 842, 252, 192}));
    EXPECT_TRUE(PpdPageLengths("").empty());
}

} // namespace

namespace {

TEST(PpdPrintedBand, IsTheNarrowerOfTheHeadsPinsAndTheTapesImageableArea) {
    // 16 bytes per line are 128 pins, about 18.1 mm at 180 dpi. The tape's 34 points are about 12
    // mm and so set the band.
    const QByteArray ptouch = "*FoomaticRIPOptionSetting BytesPerLine=16: \" BytesPerLine=16 \"\n"
                              "*ImageableArea tz-12/12mm (TZ Tape): \"0 0 34 284\"\n"
                              "*PaperDimension tz-12/12mm (TZ Tape): \"34 284\"\n";
    // No bytes per line here, so the imageable area alone decides: 28.80 - 5.60 = 23.2 points.
    // Widths need not match exactly, since 34 finds the paper of 34.40 and 26 the one of 25.60,
    // but 50 finds none and gives 0.
    const QByteArray labelManager = "*ImageableArea w26h252/09 mm: \"2.80 30.00 22.80 222.00\"\n"
                                    "*ImageableArea w35h252.1/12 mm: \"5.60 30.00 28.80 222.00\"\n"
                                    "*PaperDimension w26h252/09 mm: \"25.60 252.00\"\n"
                                    "*PaperDimension w35h252.1/12 mm: \"34.40 252.00\"\n";
    // In the second row, 3 bytes are 24 pins, about 3.4 mm, and no imageable area is given, so the
    // pins set the band.
    const struct {
        QByteArray Ppd;
        double TapePoints;
        int AcrossDpi;
        double Band;
    } cases[] = {
        {ptouch, 34, 180, 34 * 25.4 / 72}, // 128 pins are 18 mm, the tape's area 34 points
        {"*FoomaticRIPOptionSetting BytesPerLine=3: \"\"\n", 34, 180, 24 * 25.4 / 180},
        {labelManager, 34, 180, 23.2 * 25.4 / 72},
        {labelManager, 26, 180, 20 * 25.4 / 72},
        {labelManager, 50, 180, 0},
        {"", 34, 360, 0},
    };
    for (const auto& test : cases) {
        EXPECT_NEAR(PpdPrintedBandMm(test.Ppd, test.TapePoints, test.AcrossDpi), test.Band, 1e-9)
            << test.Ppd.toStdString() << test.TapePoints;
    }
}

TEST(PpdCustomPageSizes, SaysWhetherTheyAreOfferedAndHowLong) {
    const PpdCustomSizes offered =
        PpdCustomPageSizes("*CustomPageSize True: \"pop\"\n"
                           "*ParamCustomPageSize Height: 2 points 36 100000\n");
    EXPECT_TRUE(offered.Offered);
    // Of the two limits on the Height line, 36 and 100000, the larger is the one returned.
    EXPECT_EQ(offered.LongestPoints, 100000);
    EXPECT_FALSE(PpdCustomPageSizes("*PageSize Letter: \"\"\n").Offered);
    // HWMargins lists left, bottom, right and top; the result is the 8.4 points at the ends of the
    // label, about 2.96 mm, not the 4.32 at its sides.
    EXPECT_NEAR(PpdFeedMarginMm("*HWMargins: 4.32 8.40 4.32 8.4\n"), 8.4 * 25.4 / 72, 1e-9);
    // Margins of zero and a PPD without the line both come out as 0, so a caller cannot tell them
    // apart.
    EXPECT_EQ(PpdFeedMarginMm("*HWMargins: 0 0 0 0\n"), 0);
    EXPECT_EQ(PpdFeedMarginMm(""), 0);
}

// The longest label a queue takes: the smaller of its custom page size's largest height and
// its MaxMediaHeight, in points in the PPD, in millimetres here.
TEST(PpdLongestLabelMm, TakesTheSmallerOfTheCustomHeightAndTheMediaHeight) {
    // With 7200 and 14400 points the smaller gives 2540 mm. A PPD naming neither limit yields
    // nullopt, which keeps "not stated" apart from any length.
    const struct {
        const char* Name;
        QByteArray Ppd;
        std::optional<double> LongestMm;
    } cases[] = {
        {"the P-touch driver's",
         "*MaxMediaWidth: 100000\n*MaxMediaHeight: 100000\n*CustomPageSize True: \"\"\n"
         "*ParamCustomPageSize Width: 1 points 36 100000\n"
         "*ParamCustomPageSize Height: 2 points 36 100000\n",
         100000 * 25.4 / 72},
        {"a custom height below the media height",
         "*MaxMediaHeight: \"14400\"\n*CustomPageSize True: \"\"\n"
         "*ParamCustomPageSize Height: 2 points 72 7200\n",
         7200 * 25.4 / 72},
        {"a media height alone", "*MaxMediaHeight: 720\n", 254.0},
        {"neither", "*PaperDimension A4/A4: \"595 842\"\n", std::nullopt},
    };
    for (const auto& ppd : cases) {
        SCOPED_TRACE(ppd.Name);
        const std::optional<double> longest = PpdLongestLabelMm(ppd.Ppd);
        // Must stop the test on a mismatch: the comparison below reads both optionals after
        // testing only one.
        ASSERT_EQ(longest.has_value(), ppd.LongestMm.has_value());
        if (longest) {
            EXPECT_NEAR(*longest, *ppd.LongestMm, 1e-9);
        }
    }
}

} // namespace
