#include "labels/queue_ppd.h"

#include <gtest/gtest.h>

namespace {

TEST(PpdResolution, TakesTheDefaultResolutionElseTheOneTheDriverRendersAt) {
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

TEST(PpdPageLengths, ListsTheLengthOfEveryNamedPaper) {
    const QByteArray ppd = "*DefaultPaperDimension: tz-24\n"
                           "*PaperDimension tz-9/9mm (TZ Tape): \"26 284\"\n"
                           "*PaperDimension tz-12/12mm (TZ Tape): \"34 284.5\"\n"
                           "*PaperDimension A4/A4: \"595 842\"\n";
    EXPECT_EQ(PpdPageLengths(ppd), (std::vector<double>{284, 284.5, 842}));
    EXPECT_TRUE(PpdPageLengths("").empty());
}

} // namespace
