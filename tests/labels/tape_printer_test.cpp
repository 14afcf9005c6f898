// Labels printed through a CUPS scheduler of the test's own with Debian's P-touch driver
// (printer-driver-ptouch) and DYMO's LabelManager driver (printer-driver-dymo): the driver's
// raster stream is decoded back into one picture per
// label, which must be as long as its page and scan as its serial number, also blurred as a
// scanner's optics blur it.
#include "common/layer_error.h"
#include "dymo_raster.h"
#include "labels/add_label_page.h"
#include "labels/label_font.h"
#include "labels/label_print_jobs.h"
#include "labels/queue_ppd.h"
#include "labels/text_measure.h"
#include "ptouch_raster.h"
#include "support/cups_scheduler.h"

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A label chosen to break something, and what a scanner must read from it.
struct BreakingLabel {
    const char* MaterialNo;
    const char* SerialNo;
    const char* Scanned;
};

const BreakingLabel kBreakingLabels[] = {
    {"iiii", "IIIIIIIIIIIIIIIIIIIIIIIIIIIIII", "IIIIIIIIIIIIIIIIIIIIIIIIIIIIII"},
    {"MAT-1", "I-II-III", "I-II-III"},
    {"WWWWWWWWWWWW", "WMWMWMWM", "WMWMWMWM"},
    {"M", "1", "1"},
    {"MAT-100234", "0123456789ABCDEFGHIJKLMNOPQRSTU", "0123456789ABCDEFGHIJKLMNOPQRSTU"},
    {"MAT-100235", "VWXYZ-. $/+%", "VWXYZ-. $/+%"},
    {"mat-lower", "sn-000123", "SN-000123"},
    {"MAT-STAR", "A*B*", "AB"},
    {"Ä-Material", "Ä-100", "-100"},
};

// A model of a tape driver, the resolution its PPD names along the tape and across it, a tape,
// the queue's options, and for a LabelManager the pins of its head (0: a P-touch).
struct TapePrinter {
    const char* Name;
    const char* Model;
    PrintResolution Dpi;
    LabelTape Tape;
    std::vector<std::string> Options = {};
    int DymoPins = 0;
};

// The tape each job feeds, one picture per page: the P-touch driver feeds no blank tape of its
// own, a LabelManager's picture holds the blank tape around the label.
std::vector<QImage> DecodedPages(const TapePrinter& printer, const QByteArray& job) {
    if (printer.DymoPins > 0) {
        return {DecodeDymoRaster(job, printer.DymoPins)};
    }
    return DecodePtouchRaster(job);
}

// The widths of the dark runs along one row of the picture, from column `from` up to `to`.
std::vector<int> RunWidths(const QImage& picture, int row, int from, int to) {
    std::vector<int> widths;
    bool inRun = false;
    for (int column = std::max(0, from); column < std::min(to, picture.width()); ++column) {
        const bool dark = qGray(picture.pixel(column, row)) < 128;
        if (dark && inRun) {
            ++widths.back();
        } else if (dark) {
            widths.push_back(1);
        }
        inRun = dark;
    }
    return widths;
}

// Whether some row of pins crosses the page's bars with each bar exactly its units of whole
// dots wide, at `dpi` dots along the tape. The driver may feed the label either end first, so both
// directions count.
// `lead` is the most blank dots the driver may feed before the page.
bool BarsFallOnWholeDots(const QImage& picture, const LabelPage& page, int dpi, int lead) {
    const LabelBarcode& barcode = page.Barcodes[0];
    const int unitDots = static_cast<int>(std::lround(barcode.Zoom * dpi / 96));
    std::vector<int> expected;
    for (const Code39Bar& bar : barcode.Symbol().Bars) {
        expected.push_back(bar.Width * unitDots);
    }
    const std::vector<int> reversed(expected.rbegin(), expected.rend());
    const int left =
        static_cast<int>(std::lround((page.LeftMargin * kPixelsPerMm + barcode.Left) * dpi / 96));
    const int right = left + barcode.Symbol().Units * unitDots;
    const int pageDots = static_cast<int>(std::lround(page.PaperWidth / 25.4 * dpi));
    // One dot of slack on either side, for the feed.
    for (int shift = 0; shift <= lead; ++shift) {
        const int end = shift + pageDots;
        for (int row = 0; row < picture.height(); ++row) {
            if (RunWidths(picture, row, shift + left - 1, shift + right + 1) == expected ||
                RunWidths(picture, row, end - right - 1, end - left + 1) == reversed) {
                return true;
            }
        }
    }
    return false;
}

// The picture as a scanner's optics see it: blurred by a Gaussian of half a dot (sigma 0.5 of
// the picture's own dots), along and across.
QImage Blurred(const QImage& picture) {
    constexpr int kRadius = 2;
    constexpr double kSigma = 0.5;
    std::array<double, 2 * kRadius + 1> weights{};
    double total = 0;
    for (int offset = -kRadius; offset <= kRadius; ++offset) {
        weights[offset + kRadius] = std::exp(-offset * offset / (2 * kSigma * kSigma));
        total += weights[offset + kRadius];
    }
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const int width = gray.width();
    const int height = gray.height();
    const auto pass = [&](const std::vector<double>& from, bool along) {
        std::vector<double> to(from.size());
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                double sum = 0;
                for (int offset = -kRadius; offset <= kRadius; ++offset) {
                    // Beyond the edge the picture goes on as its edge.
                    const int x = along ? std::clamp(column + offset, 0, width - 1) : column;
                    const int y = along ? row : std::clamp(row + offset, 0, height - 1);
                    sum +=
                        weights[offset + kRadius] * from[static_cast<std::size_t>(y * width + x)];
                }
                to[static_cast<std::size_t>(row * width + column)] = sum / total;
            }
        }
        return to;
    };
    std::vector<double> values;
    for (int row = 0; row < height; ++row) {
        const uchar* line = gray.constScanLine(row);
        values.insert(values.end(), line, line + width);
    }
    const std::vector<double> blurred = pass(pass(values, true), false);
    QImage result(width, height, QImage::Format_Grayscale8);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            result.scanLine(row)[column] = static_cast<uchar>(
                std::lround(blurred[static_cast<std::size_t>(row * width + column)]));
        }
    }
    return result;
}

// The height in dots from the first to the last row of pins with ink.
int InkHeight(const QImage& picture) {
    int first = picture.height();
    int last = -1;
    for (int row = 0; row < picture.height(); ++row) {
        for (int column = 0; column < picture.width(); ++column) {
            if (qGray(picture.pixel(column, row)) < 128) {
                first = std::min(first, row);
                last = row;
                break;
            }
        }
    }
    return last - first + 1;
}

constexpr const char* kPtP700 = "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd";
constexpr const char* kPtP900W = "ptouch:0/ppd/ptouch-driver/Brother-PT-P900W-ptouch-pt.ppd";
constexpr const char* kPtP950NW = "ptouch:0/ppd/ptouch-driver/Brother-PT-P950NW-ptouch-pt.ppd";

constexpr const char* kLmPnp = "dymo:0/cups/model/lmpnp.ppd";
constexpr const char* kLm450 = "dymo:0/cups/model/lm450.ppd";

void PrintTo(const TapePrinter& printer, std::ostream* out) {
    *out << printer.Name;
}

class TapePrinterTest : public ::testing::TestWithParam<TapePrinter> {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable("zbarimg").isEmpty())
            << "zbarimg (zbar-tools) is needed";
        Scheduler = std::make_unique<CupsScheduler>();
        Scheduler->AddQueue(GetParam().Name, GetParam().Model, GetParam().Options);
    }

    // What zbar reads in the picture, Code 39 only, as it is: no scaling, no blur.
    std::string Scan(const QImage& picture, const std::string& name) const {
        const std::string path = Folder.File(name + ".png");
        EXPECT_TRUE(picture.save(QString::fromStdString(path)));
        QProcess zbar;
        zbar.start("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Scode39.enable",
                               QString::fromStdString(path)});
        EXPECT_TRUE(zbar.waitForFinished(60000));
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().toStdString();
    }

    TempDir Folder;
    std::unique_ptr<CupsScheduler> Scheduler;
};

TEST_P(TapePrinterTest, EveryLabelComesOutAtItsOwnLengthAndScans) {
    const TapePrinter& printer = GetParam();
    const FontMetricsMeasurer measurer;
    LabelOptions options = DefaultLabelOptions();
    // Every label at the narrowest and at the widest wide-bar ratio.
    std::vector<BreakingLabel> labels;
    LabelReport report;
    for (const double ratio : {2.0, 3.0}) {
        options.WideBarRatio = ratio;
        for (const BreakingLabel& label : kBreakingLabels) {
            TOrmStock stock;
            stock.SetMaterialNo(label.MaterialNo);
            stock.SetSerialNo(label.SerialNo);
            stock.SetTechnology("Hydraulics");
            stock.SetModule("Pump gjpqy");
            AddStockLabel(printer.Tape, report, stock, options, measurer);
            labels.push_back(label);
        }
    }

    const LabelQueue queue(printer.Name);
    const QueuedLabels queued = queue.Send(queue.LayOut(report, measurer), LabelPrintChoice());
    ASSERT_EQ(queued.Jobs.size(), labels.size());
    EXPECT_TRUE(queued.LeftOut.isEmpty());
    ASSERT_TRUE(Scheduler->WaitForJobs()) << Scheduler->ErrorLog();
    const std::vector<QByteArray> captured = Scheduler->CapturedJobs(printer.Name);
    ASSERT_EQ(captured.size(), labels.size()) << Scheduler->ErrorLog();

    // The pages as the printer got them: laid out for its dots, clear of its PPD's page sizes.
    const QByteArray ppd = Scheduler->QueuePpd(printer.Name);
    ASSERT_EQ(PpdResolution(ppd).Along, printer.Dpi.Along);
    ASSERT_EQ(PpdResolution(ppd).Across, printer.Dpi.Across);
    const LabelReport printed = queue.LayOut(report, measurer);
    const double feed = queue.BlankFeedMm(printer.Tape);
    EXPECT_EQ(feed > 0, printer.DymoPins > 0);
    for (std::size_t index = 0; index < captured.size(); ++index) {
        const BreakingLabel& label = labels[index];
        const std::vector<QImage> pages = DecodedPages(printer, captured[index]);
        ASSERT_EQ(pages.size(), 1u) << label.SerialNo;
        const double length = pages[0].width() * 25.4 / printer.Dpi.Along;
        const double paper = printed.Page(static_cast<int>(index)).PaperWidth;
        // The tape that comes out is as long as the preview shows it for this printer, within
        // one dot: the page and the blank tape the driver feeds around it.
        EXPECT_NEAR(length, paper + feed, 25.4 / printer.Dpi.Along + 1e-9) << label.SerialNo;
        // Never shorter than the preview shows it; longer only to reach the dot grid or to keep
        // clear of a page size the driver names.
        EXPECT_GE(length + 1.0, report.Page(static_cast<int>(index)).PaperWidth) << label.SerialNo;
        const LabelPage& page = printed.Page(static_cast<int>(index));
        // Everything printed lies between the tape's margins: nothing runs off the tape or is
        // cut at its edge.
        const double between = page.PaperHeight - page.TopMargin - page.BottomMargin;
        EXPECT_LE(InkHeight(pages[0]) * 25.4 / printer.Dpi.Across, between + 0.2) << label.SerialNo;
        const int lead = static_cast<int>(std::lround(feed / 25.4 * printer.Dpi.Along));
        EXPECT_TRUE(BarsFallOnWholeDots(pages[0], page, printer.Dpi.Along, lead)) << label.SerialNo;
        EXPECT_EQ(Scan(pages[0], "label-" + std::to_string(index)), label.Scanned)
            << label.SerialNo << " on " << printer.Name;
        EXPECT_EQ(Scan(Blurred(pages[0]), "blurred-" + std::to_string(index)), label.Scanned)
            << label.SerialNo << " on " << printer.Name << ", blurred";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Printers, TapePrinterTest,
    ::testing::Values(TapePrinter{"PT_P700_12mm", kPtP700, {180, 180}, LabelTape::Tape12mm},
                      TapePrinter{"PT_P700_9mm", kPtP700, {180, 180}, LabelTape::Tape9mm},
                      TapePrinter{"PT_P900W_12mm", kPtP900W, {360, 360}, LabelTape::Tape12mm},
                      TapePrinter{"PT_P900W_9mm", kPtP900W, {360, 360}, LabelTape::Tape9mm},
                      TapePrinter{"PT_P900W_360x720_12mm",
                                  kPtP900W,
                                  {720, 360},
                                  LabelTape::Tape12mm,
                                  {"Resolution=360x720dpi"}},
                      TapePrinter{"PT_P950NW_360x180_12mm",
                                  kPtP950NW,
                                  {180, 360},
                                  LabelTape::Tape12mm,
                                  {"Resolution=360x180dpi"}},
                      TapePrinter{"PT_P950NW_360x180_9mm",
                                  kPtP950NW,
                                  {180, 360},
                                  LabelTape::Tape9mm,
                                  {"Resolution=360x180dpi"}},
                      TapePrinter{"LM_PnP_12mm", kLmPnp, {180, 180}, LabelTape::Tape12mm, {}, 64},
                      TapePrinter{"LM_PnP_9mm", kLmPnp, {180, 180}, LabelTape::Tape9mm, {}, 64},
                      TapePrinter{"LM_450_12mm", kLm450, {180, 180}, LabelTape::Tape12mm, {}, 128},
                      TapePrinter{"LM_450_9mm", kLm450, {180, 180}, LabelTape::Tape9mm, {}, 128}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

// Queues that cannot print a label as it is laid out are refused before anything is sent, with
// a message that says why.
TEST(UnfitTapePrinter, IsRefusedWithTheReasonBeforeAnythingIsSent) {
    const struct {
        const char* Name;
        const char* Model;
        const char* Message;
    } cases[] = {
        {"Office", "drv:///sample.drv/generpcl.ppd",
         "cannot print a label at its own length: its driver offers no custom page size, so each "
         "label would print on a page the driver names"},
        {"PT_PC", "ptouch:0/ppd/ptouch-driver/Brother-PT-PC-ptouch-pt.ppd",
         "prints a band of only 3.4 mm across the tape, too narrow for the texts and bars of a "
         "label"},
        // The LabelManager 400's PPD gives 12 mm tape a band of 16 points.
        {"LM_400", "dymo:0/cups/model/lm400.ppd",
         "prints a band of only 5.6 mm across the tape, too narrow for the texts and bars of a "
         "label"},
        {"QL_500", "ptouch:0/ppd/ptouch-driver/Brother-QL-500-ptouch-ql.ppd",
         "cannot print the first and last 3.0 mm of a page, so every label would lose its ends"},
    };
    CupsScheduler scheduler;
    const FontMetricsMeasurer measurer;
    LabelReport report;
    TOrmStock stock;
    stock.SetMaterialNo("MAT-1");
    stock.SetSerialNo("SN-1");
    AddStockLabel(LabelTape::Tape12mm, report, stock, DefaultLabelOptions(), measurer);
    for (const auto& test : cases) {
        scheduler.AddQueue(test.Name, test.Model);
        const LabelQueue queue(test.Name);
        const std::string expected =
            "The printer queue \"" + std::string(test.Name) + "\" " + test.Message;
        EXPECT_EQ(queue.Unfit(queue.LayOut(report, measurer)), expected);
        try {
            queue.Send(queue.LayOut(report, measurer), LabelPrintChoice());
            ADD_FAILURE() << test.Name << " took the label";
        } catch (const LayerError& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
    ASSERT_TRUE(scheduler.WaitForJobs());
    for (const auto& test : cases) {
        EXPECT_TRUE(scheduler.CapturedJobs(test.Name).empty()) << test.Name;
    }
}

} // namespace
