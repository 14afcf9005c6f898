/*
 * Runs the labels command in-process against a stock database in a temporary folder and judges the
 * result from outside, by exit code, output streams and the page sizes of the PDF. Tests add
 * records first, run the command with its words, then read the pages, whose height is the tape's
 * width and whose width is the label's length. Label lengths stand in for content: serials of
 * different length show which record landed on which page. Between successful runs the tests
 * remove the PDF of the earlier one.
 */
#include "cli/cli_commands.h"
#include "common/layer_error.h"
#include "labels/label_tape.h"
#include "pdf_pages.h"
#include "store/uData.h"
#include "support/temp_dir.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder, no
// records and no PDF.
class CliLabels : public ::testing::Test {
protected:
    std::int64_t Add(const std::string& serialNo, bool active = true) {
        // The store is a local, so it is closed on return, before the command opens the same path.
        TDataMan store(DbPath);
        TOrmStock stock;
        stock.SetSerialNo(serialNo);
        stock.SetMaterialNo("MAT-1");
        stock.IsActive = active;
        return store.AddRecord(stock);
    }

    // Returns the command's exit code; an exception such as CliUsageError passes through to the
    // test.
    int Run(std::vector<std::string> args) {
        // Emptying both streams first lets a test compare the whole text of its latest run, even
        // after several runs.
        Out.str({});
        Err.str({});
        return RunLabelsCommand(CliContext{{DbPath, {}, {}}, std::move(args), Out, Err});
    }

    // The page widths in millimetres of the PDF written, in page order.
    std::vector<double> PageWidths(double pageHeight) const {
        QFile file(QString::fromStdString(Pdf));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        std::vector<double> widths;
        for (const QSizeF& size : PdfPageSizes(file.readAll())) {
            // The tolerance is just over one PDF point, 25.4 / 72 = 0.353 mm.
            EXPECT_NEAR(size.height(), pageHeight, 0.36);
            widths.push_back(size.width());
        }
        return widths;
    }

    // Must stay declared before the two paths, whose initializers call it; members are initialized
    // in declaration order.
    TempDir Folder;
    std::string DbPath = Folder.File("stock.db");
    std::string Pdf = Folder.File("labels.pdf");
    std::ostringstream Out;
    std::ostringstream Err;
};

TEST_F(CliLabels, WritesOneLabelPerRecordOfTheIdsInTheStoresOrder) {
    const auto shortSerial = Add("1");
    const auto longSerial = Add("LONG-SERIAL-0123456");
    // The ids are given long serial first, yet the narrow page must come first: the order is the
    // store's, not that of the list.
    ASSERT_EQ(Run({"--tape", "9", "--pdf", Pdf, "--ids",
                   std::to_string(longSerial) + "," + std::to_string(shortSerial)}),
              kExitOk)
        << Err.str();
    const auto widths = PageWidths(9);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_LT(widths[0], widths[1]);
    EXPECT_EQ(Out.str(), "2 labels written to " + Pdf + "\n");
}

TEST_F(CliLabels, ChoosesAndOrdersRowsAsTheGridWould) {
    Add("22");
    Add("333333333");
    Add("1", false);
    // Added as 22, 333333333, 1, the records must come out as 333333333, 22, 1, each page narrower
    // than the one before. The third page exists only because --inactive lets in the record added
    // as inactive.
    ASSERT_EQ(Run({"--tape", "12", "--pdf", Pdf, "--inactive", "--sort", "-1"}), kExitOk)
        << Err.str();
    const auto sorted = PageWidths(12);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_GT(sorted[0], sorted[1]);
    EXPECT_GT(sorted[1], sorted[2]);

    QFile::remove(QString::fromStdString(Pdf));
    ASSERT_EQ(Run({"--tape", "12", "--pdf", Pdf, "--filter", "333"}), kExitOk) << Err.str();
    EXPECT_EQ(PageWidths(12).size(), 1u);
}

TEST_F(CliLabels, TextOptionsWidenTheLabel) {
    const auto id = std::to_string(Add("S1"));
    ASSERT_EQ(Run({"--tape", "12", "--pdf", Pdf, "--ids", id}), kExitOk) << Err.str();
    // at() throws when the PDF has no page, which fails the test instead of reading past the end.
    const double plain = PageWidths(12).at(0);
    QFile::remove(QString::fromStdString(Pdf));
    // A ratio of 2.0 makes wide bars 2 units, so "S1" with its start and stop takes 4 * 12 + 3 =
    // 51 units, against 63 with 3-unit bars. The growth therefore has to come from the larger,
    // bolder text.
    ASSERT_EQ(
        Run({"--tape", "12", "--pdf", Pdf, "--ids", id, "--font-size", "20", "--bold", "--font",
             "DejaVu Sans", "--barcode-font", "DejaVu Sans", "--barcode-bold", "--ratio", "2.0"}),
        kExitOk)
        << Err.str();
    EXPECT_GT(PageWidths(12).at(0), plain);
}

TEST_F(CliLabels, CheckCharacterLengthensTheBarsByOneCharacter) {
    const auto id = std::to_string(Add("SN-000123"));
    ASSERT_EQ(Run({"--tape", "12", "--pdf", Pdf, "--ids", id}), kExitOk) << Err.str();
    const double plain = PageWidths(12).at(0);
    QFile::remove(QString::fromStdString(Pdf));
    ASSERT_EQ(Run({"--tape", "12", "--pdf", Pdf, "--ids", id, "--check-character"}), kExitOk)
        << Err.str();
    // 16 units of 1.1 px more bars: the label grows by them, or by half of them where the
    // text beneath the bars is what sets its width.
    const double bars = 16 * 1.1 * 25.4 / 96;
    // With 3-unit wide bars a character takes 6 + 9 = 15 units and its gap 1, hence 16, or about
    // 4.66 mm. Allowing one PDF point for rounding, the growth must lie between about 1.98 and
    // 5.01 mm.
    EXPECT_GE(PageWidths(12).at(0) - plain, bars / 2 - 25.4 / 72) << plain;
    EXPECT_LE(PageWidths(12).at(0) - plain, bars + 25.4 / 72) << plain;
}

TEST_F(CliLabels, SaysWhichBarcodesLeaveCharactersOutAndStillWritesThem) {
    Add("A-1");
    Add("Ä-100");
    Add("");
    ASSERT_EQ(Run({"--tape", "12", "--pdf", Pdf}), kExitOk) << Err.str();
    // Labels are numbered from 1 in output order, and "A-1", wholly encodable, gets no message.
    // The run still succeeds.
    EXPECT_EQ(Err.str(), "stock-cli: the barcode of label 2, \"Ä-100\": \"Ä\" leaves out "
                         "characters Code 39 cannot encode\n"
                         "stock-cli: label 3, \"\": nothing to encode (no barcode)\n");
    EXPECT_EQ(PageWidths(12).size(), 3u);
}

TEST_F(CliLabels, NothingToPrintWhenNoRecordMatches) {
    const auto id = Add("S1");
    // Deleting the record leaves an id that is well formed but matches nothing, which is a failure
    // exit and not a usage error.
    TDataMan(DbPath).DeleteRecord(id);
    EXPECT_EQ(Run({"--tape", "12", "--pdf", Pdf, "--ids", std::to_string(id)}), kExitFailure);
    EXPECT_EQ(Err.str(), "Nothing to print\n");
    EXPECT_EQ(Run({"--tape", "12", "--pdf", Pdf, "--filter", "no such text"}), kExitFailure);
    EXPECT_EQ(Err.str(), "Nothing to print\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Pdf)));
}

TEST_F(CliLabels, RefusesWordsItCannotUse) {
    // The store is empty here, so a usable command line would return "Nothing to print" without
    // throwing; the exception shows the words themselves were refused.
    const std::vector<std::vector<std::string>> cases = {
        {"--pdf", Pdf},
        {"--tape", "10", "--pdf", Pdf},
        {"--tape", "12"},
        {"--tape", "12", "--pdf", Pdf, "--ids", "1;2"},
        {"--tape", "12", "--pdf", Pdf, "--ids", "1", "--filter", "x"},
        {"--tape", "12", "--pdf", Pdf, "--ratio", "wide"},
        {"--tape", "12", "--pdf", Pdf, "--font-size"},
        {"--tape", "12", "--pdf", Pdf, "extra"},
        {"--tape", "12", "--pdf", Pdf, "--printer", "PT_P700"},
    };
    for (const auto& args : cases) {
        EXPECT_THROW(Run(args), CliUsageError) << ::testing::PrintToString(args);
    }
}

// Each row of the tape table is chosen by its word, and a word of none is refused naming them.
TEST_F(CliLabels, EveryTapeOfTheTapeTableIsChosenByItsWord) {
    const auto id = std::to_string(Add("S1"));
    for (const LabelTapeInfo& tape : kLabelTapes) {
        // The command writes a new file only.
        QFile::remove(QString::fromStdString(Pdf));
        ASSERT_EQ(Run({"--tape", tape.CliWord, "--pdf", Pdf, "--ids", id}), kExitOk) << Err.str();
        // The height check inside PageWidths ties each word to its own tape's width.
        EXPECT_EQ(PageWidths(tape.WidthMm).size(), 1u) << tape.CliWord;
    }
    try {
        Run({"--tape", "10", "--pdf", Pdf});
        // Reached only if the run returns; try and catch are used because the message is examined
        // too.
        ADD_FAILURE() << "--tape 10 was taken";
    } catch (const CliUsageError& error) {
        for (const LabelTapeInfo& tape : kLabelTapes) {
            EXPECT_NE(error.Message.find(tape.CliWord), std::string::npos) << error.Message;
        }
    }
}

// Font sizes outside 4 to 72 points are refused by name: the largest int dropped every text,
// 5000 made a label of metres.
TEST_F(CliLabels, AFontSizeOutsideItsRangeIsRefusedByName) {
    const auto id = std::to_string(Add("S1"));
    // 3 and 73 lie just outside the range, and 4 and 72 below show that both ends belong to it.
    for (const char* size : {"0", "3", "73", "5000", "2147483647", "-11"}) {
        SCOPED_TRACE(size);
        try {
            Run({"--tape", "12", "--pdf", Pdf, "--ids", id, "--font-size", size});
            ADD_FAILURE() << "accepted";
        } catch (const CliUsageError& error) {
            EXPECT_EQ(error.Message, "bad --font-size value \"" + std::string(size) +
                                         "\": the font size is 4 to 72 points");
        }
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Pdf)));
    for (const char* size : {"4", "72"}) {
        EXPECT_EQ(Run({"--tape", "12", "--pdf", Pdf, "--ids", id, "--font-size", size}), kExitOk)
            << Err.str();
        QFile::remove(QString::fromStdString(Pdf));
    }
}

// A label longer than a PDF page may be (200 inches) is named on standard error and left out;
// the others are written, and the command fails.
TEST_F(CliLabels, ALabelLongerThanAPdfPageIsNamedAndLeftOut) {
    Add("S1");
    // At 1.1 px a unit and 96 px an inch, even 2-unit wide bars give 3002 * 12 + 3001 = 39025
    // units, about 447 inches, well over the 200 allowed.
    const auto tooLong = Add(std::string(3000, 'W'));
    Add("S3");
    EXPECT_THROW(Run({"--tape", "12", "--pdf", Pdf, "--ids", std::to_string(tooLong)}), LayerError)
        << "no label left to write";
    // The message is written before the exception leaves the command, so it can still be read
    // here.
    EXPECT_TRUE(Err.str().ends_with(": left out\n")) << Err.str();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Pdf)));

    EXPECT_EQ(Run({"--tape", "12", "--pdf", Pdf}), kExitFailure);
    const std::string err = Err.str();
    // The long serial is cut to its first 40 characters in the message, and the label keeps its
    // number, 2, although it is left out.
    EXPECT_TRUE(err.starts_with("stock-cli: label 2, \"" + std::string(40, 'W') + "...\": "))
        << err;
    EXPECT_TRUE(err.ends_with(" mm, longer than 5,080.0 mm: left out\n")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(Out.str(), "2 labels written to " + Pdf + "\n");
    EXPECT_EQ(PageWidths(12).size(), 2u);
}

} // namespace
