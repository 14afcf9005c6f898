#include "labels/add_label_page.h"
#include "labels/label_font.h"
#include "labels/pdf_export.h"
#include "labels/text_measure.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Serial numbers of 1 to 20 characters that between them use every Code 39 character. "I",
// the narrowest text, leaves the least white space right of the bars: the barcode object is
// narrower than its bars there, so they reach into the page's right margin.
QStringList Serials() {
    const QString characters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    QStringList serials = {QStringLiteral("I")};
    qsizetype next = 0;
    for (int length = 1; length <= 20; ++length) {
        QString serial;
        for (int character = 0; character < length; ++character) {
            serial += characters[next++ % characters.size()];
        }
        serials << serial;
    }
    return serials;
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (output.endsWith(QLatin1Char('\n'))) {
        output.chop(1);
    }
    return output;
}

// One scan: the labels at a wide-bar ratio, laid out for a printer resolution (0: the PDF
// export's own geometry), rendered at a resolution with or without smoothed edges.
struct ScanCase {
    double Ratio;
    int LayoutDpi;
    int Dpi;
    bool AntiAliased;
};

// Smoothed at 300 dpi, the export scans at every ratio. Rendered sharp, a 2:1 symbol of 1.1 px
// units cannot keep its ratio on a coarse dot grid (a unit is 2.06 dots at 180 dpi), so the
// export's geometry is scanned sharp at the wider ratios, and the geometry laid out for the
// renderer's own resolution, as the printer gets it, at every ratio.
std::vector<ScanCase> ScanCases() {
    const std::vector<double> ratios = {2.0, 2.2, 2.5, 2.6, 3.0};
    std::vector<ScanCase> cases;
    for (const double ratio : ratios) {
        cases.push_back({ratio, 0, 300, true});
        for (const int dpi : {180, 203, 300}) {
            if (ratio > 2.5) {
                cases.push_back({ratio, 0, dpi, false});
            }
            cases.push_back({ratio, dpi, dpi, false});
        }
    }
    return cases;
}

void PrintTo(const ScanCase& scan, std::ostream* out) {
    *out << "ratio " << scan.Ratio << ", laid out for " << scan.LayoutDpi << " dpi, rendered at "
         << scan.Dpi << " dpi" << (scan.AntiAliased ? " smoothed" : " sharp");
}

// The labels as a scanner sees them: a PDF of them rendered by poppler and read by zbar, one
// label per serial number.
class LabelScan : public ::testing::TestWithParam<ScanCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable("pdftoppm").isEmpty())
            << "pdftoppm (poppler-utils) is needed";
        ASSERT_FALSE(QStandardPaths::findExecutable("zbarimg").isEmpty())
            << "zbarimg (zbar-tools) is needed";
    }
};

TEST_P(LabelScan, EverySerialDecodesFromThePdf) {
    const ScanCase& scan = GetParam();
    const FontMetricsMeasurer measurer;
    LabelOptions options = DefaultLabelOptions();
    options.WideBarRatio = scan.Ratio;
    LabelReport exported;
    const QStringList serials = Serials();
    for (const QString& serial : serials) {
        TOrmStock stock;
        stock.SetMaterialNo("MAT-100234");
        stock.SetLocalDescr("Hydraulics: Pump unit");
        stock.SetSerialNo(serial.toStdString());
        AddStockLabel(LabelTape::Tape12mm, exported, stock, options, measurer);
    }
    const LabelReport report = LayOutForPrinter(exported, DotGrid(scan.LayoutDpi), measurer);
    const TempDir folder;
    ExportLabelReportPdf(report, folder.File("labels.pdf"));
    const QString smooth = scan.AntiAliased ? "yes" : "no";
    RunTool("pdftoppm", {"-r", QString::number(scan.Dpi), "-aa", smooth, "-aaVector", smooth,
                         "-png", QString::fromStdString(folder.File("labels.pdf")),
                         QString::fromStdString(folder.File("page"))});

    const QStringList pages =
        QDir(QString::fromStdString(folder.Path())).entryList({"page-*.png"}, QDir::Files);
    ASSERT_EQ(pages.size(), serials.size());
    for (int index = 0; index < pages.size(); ++index) {
        const QString image = QString::fromStdString(folder.Path()) + "/" + pages[index];
        const LabelPage& page = report.Page(index);
        const QImage rendered(image);
        // PDF page sizes are whole points.
        const double onePoint = scan.Dpi / 72.0;
        EXPECT_NEAR(rendered.width(), page.PaperWidth / 25.4 * scan.Dpi, onePoint) << index;
        EXPECT_NEAR(rendered.height(), 12 / 25.4 * scan.Dpi, onePoint) << index;
        EXPECT_EQ(RunTool("zbarimg", {"--quiet", "--raw", image}), serials[index])
            << "ratio " << scan.Ratio << ", serial " << serials[index].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Renderings, LabelScan, ::testing::ValuesIn(ScanCases()), [](const auto& info) {
        const ScanCase& scan = info.param;
        return "Ratio" + std::to_string(std::lround(scan.Ratio * 10)) +
               (scan.LayoutDpi == 0 ? "Exported" : "LaidOutFor" + std::to_string(scan.LayoutDpi)) +
               "At" + std::to_string(scan.Dpi) + (scan.AntiAliased ? "Smooth" : "Sharp");
    });

} // namespace
