// The check character as scanners that ask for one read it: zbar returns the bars' characters
// with the check character last, which must be the mod-43 sum of the others; zxing-cpp, told to
// verify it, reads the label only when the check holds and returns the data without it.
#include "labels/add_label_page.h"
#include "labels/label_font.h"
#include "labels/pdf_export.h"
#include "labels/text_measure.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace {

constexpr int kDpi = 300;

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// What zxing-cpp reads as Code 39 with the check character verified; empty when it reads none.
QString VerifyingRead(const QImage& picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints()
                                     .setFormats(ZXing::BarcodeFormat::Code39)
                                     .setValidateCode39CheckSum(true)
                                     .setTryHarder(true));
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

// The labels of the serials laid out for 300 dpi and rendered sharp at it, one picture each.
std::vector<QImage> Rendered(const QStringList& serials, bool checkCharacter,
                             const TempDir& folder) {
    const FontMetricsMeasurer measurer;
    LabelOptions options = DefaultLabelOptions();
    options.CheckCharacter = checkCharacter;
    LabelReport exported;
    for (const QString& serial : serials) {
        TOrmStock stock;
        stock.SetMaterialNo("MAT-1");
        stock.SetSerialNo(serial.toStdString());
        AddStockLabel(LabelTape::Tape12mm, exported, stock, options, measurer);
    }
    const std::string pdf = folder.File(checkCharacter ? "checked.pdf" : "plain.pdf");
    ExportLabelReportPdf(LayOutForPrinter(exported, DotGrid(kDpi), measurer), pdf);
    const QString prefix =
        QString::fromStdString(folder.File(checkCharacter ? "checked" : "plain"));
    RunTool("pdftoppm", {"-r", QString::number(kDpi), "-aa", "no", "-aaVector", "no", "-png",
                         QString::fromStdString(pdf), prefix});
    std::vector<QImage> pictures;
    const QDir dir(QString::fromStdString(folder.Path()));
    for (const QString& name :
         dir.entryList({QFileInfo(prefix).fileName() + "-*.png"}, QDir::Files)) {
        pictures.emplace_back(dir.filePath(name));
    }
    return pictures;
}

TEST(CheckCharacter, ScannersThatVerifyItReadTheLabelOnlyWithIt) {
    // The check characters: "CODE39" sums to 75, 32 mod 43, "W"; "SN-2" to 28 + 23 + 36 + 2 = 89,
    // 3 mod 43, "3"; lower case is encoded, and summed, as capitals: 10 + 11 + 36 + 7 = 64, "L".
    // None of them ends in the check character of the others, which would pass unchecked.
    const struct {
        const char* Serial;
        const char* Data;
        const char* Check;
    } cases[] = {{"CODE39", "CODE39", "W"}, {"SN-2", "SN-2", "3"}, {"ab-7", "AB-7", "L"}};
    QStringList serials;
    for (const auto& test : cases) {
        serials << QString::fromUtf8(test.Serial);
    }
    const TempDir folder;
    const std::vector<QImage> checked = Rendered(serials, true, folder);
    const std::vector<QImage> plain = Rendered(serials, false, folder);
    ASSERT_EQ(checked.size(), serials.size());
    ASSERT_EQ(plain.size(), serials.size());
    for (qsizetype index = 0; index < serials.size(); ++index) {
        const auto& test = cases[index];
        const QString path = QString::fromStdString(folder.File("read.png"));
        ASSERT_TRUE(checked[index].save(path));
        EXPECT_EQ(RunTool("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Scode39.enable", path}),
                  QString::fromUtf8(test.Data) + test.Check)
            << test.Serial;
        EXPECT_EQ(VerifyingRead(checked[index]), QString::fromUtf8(test.Data)) << test.Serial;
        // Without the check character the verifying scanner takes the last character for one,
        // which does not hold.
        EXPECT_EQ(VerifyingRead(plain[index]), QString()) << test.Serial;
    }
}

} // namespace
