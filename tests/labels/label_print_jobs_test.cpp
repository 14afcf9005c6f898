/*
 * These tests feed short PPD fragments to three readers: the resolution in dots per inch, the
 * lengths of the named papers, and the longest label in millimetres. The tests share no state.
 * Together they pin down what comes back when the PPD names nothing useful: 0 for the resolution,
 * an empty list for the papers and no value for the longest label.
 */
#include "labels/label_print_jobs.h"

#include <gtest/gtest.h>

namespace {

TEST(PpdResolution, TakesTheDefaultResolutionElseTheOneTheDriverRendersAt) {
    const struct {
        const char* Ppd;
        int Dpi;
    } cases[] = {
        {"*DefaultResolution: 360dpi\n*Resolution 360dpi/360 dpi: \"\"\n", 360},
        {"*DefaultResolution: 300x600dpi\n", 300},
        // The tape printers' PPDs of 180 dpi name no default, only the renderer's setting.
        {"*FoomaticRIPOption Resolution: enum CmdLine A 100\n"
         "*FoomaticRIPOptionSetting Resolution=180dpi: \" -r180x180\"\n",
         180},
        {"*DefaultResolution: 203dpi\n*FoomaticRIPOptionSetting Resolution=180dpi: \"\"\n", 203},
        {"*PageSize tz-12/12mm: \"\"\n", 0},
        {"", 0},
    };
    for (const auto& test : cases) {
        // Of a pair such as 300x600dpi the first number counts. Where both keywords are present
        // the default wins, 203 over the renderer's 180.
        EXPECT_EQ(PpdDotsPerInch(test.Ppd), test.Dpi) << test.Ppd;
    }
}

TEST(PpdPageLengths, ListsTheLengthOfEveryNamedPaper) {
    const QByteArray ppd = "*DefaultPaperDimension: tz-24\n"
                           "*PaperDimension tz-9/9mm (TZ Tape): \"26 284\"\n"
                           "*PaperDimension tz-12/12mm (TZ Tape): \"34 284.5\"\n"
                           "*PaperDimension A4/A4: \"595 842\"\n";
    // The second number of a pair is the length, and the PPD's order is kept. The default paper's
    // line adds no entry.
    EXPECT_EQ(PpdPageLengths(ppd), (std::vector<double>{284, 284.5, 842}));
    EXPECT_TRUE(PpdPageLengths("").empty());
}

// The longest label a queue takes: the smaller of its custom page size's largest height and
// its MaxMediaHeight, in points in the PPD, in millimetres here.
TEST(PpdLongestLabelMm, TakesTheSmallerOfTheCustomHeightAndTheMediaHeight) {
    const struct {
        const char* Name;
        QByteArray Ppd;
        std::optional<double> LongestMm;
    } cases[] = {
        {"the P-touch driver's",
         "*MaxMediaWidth: 100000\n*MaxMediaHeight: 100000\n"
         "*ParamCustomPageSize Width: 1 points 36 100000\n"
         "*ParamCustomPageSize Height: 2 points 36 100000\n",
         100000 * 25.4 / 72},
        {"a custom height below the media height",
         "*MaxMediaHeight: \"14400\"\n*ParamCustomPageSize Height: 2 points 72 7200\n",
         7200 * 25.4 / 72},
        {"a media height alone", "*MaxMediaHeight: 720\n", 254.0},
        {"neither", "*PaperDimension A4/A4: \"595 842\"\n", std::nullopt},
    };
    for (const auto& ppd : cases) {
        SCOPED_TRACE(ppd.Name);
        const std::optional<double> longest = PpdLongestLabelMm(ppd.Ppd);
        // Presence is compared first, so that the expected value read below exists whenever a
        // length was returned.
        ASSERT_EQ(longest.has_value(), ppd.LongestMm.has_value());
        if (longest) {
            EXPECT_NEAR(*longest, *ppd.LongestMm, 1e-9);
        }
    }
}

} // namespace
