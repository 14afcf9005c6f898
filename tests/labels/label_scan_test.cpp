#include "labels/add_label_page.h"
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

// The labels as a scanner sees them: the PDF export rendered at 300 dpi by poppler and read by
// zbar, one label per serial number and wide-bar ratio.
class LabelScan : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty() ||
            QStandardPaths::findExecutable("zbarimg").isEmpty()) {
            GTEST_SKIP() << "pdftoppm (poppler-utils) and zbarimg (zbar-tools) are needed";
        }
    }
};

TEST_P(LabelScan, EverySerialDecodesFromThePdfAt300Dpi) {
    const FontMetricsMeasurer measurer;
    LabelOptions options;
    options.WideBarRatio = GetParam();
    LabelReport report;
    const QStringList serials = Serials();
    for (const QString& serial : serials) {
        TOrmStock stock;
        stock.SetMaterialNo("MAT-100234");
        stock.SetLocalDescr("Hydraulics: Pump unit");
        stock.SetSerialNo(serial.toStdString());
        AddStockLabel(LabelTape::Tape12mm, report, stock, options, measurer);
    }
    const TempDir folder;
    ExportLabelReportPdf(report, folder.File("labels.pdf"));
    RunTool("pdftoppm", {"-r", "300", "-png", QString::fromStdString(folder.File("labels.pdf")),
                         QString::fromStdString(folder.File("page"))});

    const QStringList pages =
        QDir(QString::fromStdString(folder.Path())).entryList({"page-*.png"}, QDir::Files);
    ASSERT_EQ(pages.size(), serials.size());
    for (int index = 0; index < pages.size(); ++index) {
        const QString image = QString::fromStdString(folder.Path()) + "/" + pages[index];
        const LabelPage& page = report.Page(index);
        const QImage rendered(image);
        // PDF page sizes are whole points.
        const double onePoint = 300 / 72.0;
        EXPECT_NEAR(rendered.width(), page.PaperWidth / 25.4 * 300, onePoint) << index;
        EXPECT_NEAR(rendered.height(), 12 / 25.4 * 300, onePoint) << index;
        EXPECT_EQ(RunTool("zbarimg", {"--quiet", "--raw", image}), serials[index])
            << "ratio " << GetParam() << ", serial " << serials[index].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, LabelScan, ::testing::Values(2.0, 2.2, 2.5, 2.6, 3.0),
                         [](const auto& info) {
                             return "Ratio" + std::to_string(std::lround(info.param * 10));
                         });

} // namespace
