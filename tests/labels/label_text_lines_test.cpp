// The serial number as stored stays readable on a label whose bars hold other characters: the
// first text line adds it; a serial number the bars hold as it is leaves the label as it was.
#include "fixed_width_measurer.h"
#include "labels/add_label_page.h"

#include <array>
#include <gtest/gtest.h>

namespace {

TEST(LabelTextLines, TheFirstLineAddsTheSerialAsStoredWhereTheBarsHoldOtherCharacters) {
    const struct {
        const char* MaterialNo;
        const char* Serial;
        bool CheckCharacter;
        const char* FirstLine;
    } cases[] = {
        {"MAT-1", "SN-000123", false, "MAT-1"},
        {"MAT-1", "SN-000123", true, "MAT-1"},
        {"MAT-1", "A1 $/+%.", false, "MAT-1"},
        {"MAT-1", "", false, "MAT-1"},
        {"MAT-1", "abc123xyz", false, "MAT-1 · abc123xyz"},
        {"MAT-1", "AB*CD", false, "MAT-1 · AB*CD"},
        {"MAT-1", "Ä-100", true, "MAT-1 · Ä-100"},
        {"MAT-1", "Ä", false, "MAT-1 · Ä"},
        {"", "sn-7", false, "sn-7"},
    };
    for (const auto& test : cases) {
        const QString firstLine = QString::fromUtf8(test.FirstLine);
        FixedWidthMeasurer measurer;
        measurer.Widths = {{firstLine, 150}, {"Hydraulics: Pump", 90}};
        LabelOptions options;
        options.CheckCharacter = test.CheckCharacter;
        TOrmStock stock;
        stock.SetMaterialNo(test.MaterialNo);
        stock.SetSerialNo(test.Serial);
        stock.SetTechnology("Hydraulics");
        stock.SetModule("Pump");
        for (const LabelTape tape : {LabelTape::Tape12mm, LabelTape::Tape9mm}) {
            LabelReport report;
            AddStockLabel(tape, report, stock, options, measurer);
            // A printer's layout keeps the same lines.
            const LabelReport printed = LayOutForPrinter(report, DotGrid(180), measurer);
            const std::array<const LabelReport*, 2> layouts = {&report, &printed};
            for (const LabelReport* laidOut : layouts) {
                const LabelPage& page = laidOut->Page(0);
                ASSERT_EQ(page.Texts.size(), 2u) << test.Serial;
                EXPECT_EQ(page.Texts[0].Text, firstLine) << test.Serial;
                EXPECT_EQ(page.Texts[1].Text, "Hydraulics: Pump") << test.Serial;
                // The text column is as wide as the longer line, the serial number included.
                EXPECT_EQ(page.Texts[0].Width, 152) << test.Serial;
                // The stored serial number itself is kept for the bars and the warnings.
                EXPECT_EQ(page.Content.SerialNo, QString::fromUtf8(test.Serial));
            }
        }
    }
}

} // namespace
