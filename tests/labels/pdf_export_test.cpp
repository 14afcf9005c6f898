// The label PDF goes to its file as it is made; what reaches the file is the whole document or
// nothing.

#include "common/layer_error.h"
#include "labels/add_label_page.h"
#include "labels/pdf_export.h"
#include "labels/stock_labels_pdf.h"
#include "labels/text_measure.h"
#include "pdf_pages.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Enough labels that the document is written to its file in several pieces.
LabelReport ManyLabels(int count) {
    const FontMetricsMeasurer measurer;
    LabelReport report;
    for (int label = 0; label < count; ++label) {
        TOrmStock stock;
        stock.SetSerialNo("SN-" + std::to_string(100000 + label));
        stock.SetMaterialNo("MAT-" + std::to_string(label));
        stock.SetLocalDescr("Hydraulics: Pump unit");
        AddStockLabel(LabelTape::Tape12mm, report, stock, LabelOptions(), measurer);
    }
    return report;
}

QByteArray FileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PdfExport, ALongReportReachesItsFileWholeWithEveryPage) {
    const LabelReport report = ManyLabels(1500);
    const TempDir folder;
    const std::string path = folder.File("labels.pdf");
    ExportLabelReportPdf(report, path);
    const QByteArray written = FileBytes(path);
    ASSERT_GT(written.size(), 1 << 20);
    EXPECT_TRUE(written.startsWith("%PDF-"));
    EXPECT_TRUE(written.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(PdfPageSizes(written).size(), static_cast<std::size_t>(report.PageCount()));
    EXPECT_EQ(PdfPageSizes(written), PdfPageSizes(LabelReportPdf(report)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PdfExport, ADiskThatFillsUpMidwayLeavesNoFileAndSaysWhy) {
    const LabelReport report = ManyLabels(300);
    const TempDir dir;
    const std::string folder = dir.File("out");
    std::filesystem::create_directory(folder);
    chmod(dir.Path().c_str(), 0755);
    chmod(folder.c_str(), 0777);
    // A file size limit makes write() fail with EFBIG once the file holds 64 KiB, as a full
    // disk does with ENOSPC; the signal that would end the process instead is ignored.
    EXPECT_EQ(RunUnprivileged([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{64 * 1024, 64 * 1024};
                  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                      return 3;
                  }
                  try {
                      ExportLabelReportPdf(report, folder + "/labels.pdf");
                      std::cerr << "child: the labels were written\n";
                      return 1;
                  } catch (const LayerError& error) {
                      const std::string message = error.what();
                      if (message.find("File too large") == std::string::npos ||
                          message.find("labels.pdf") == std::string::npos) {
                          std::cerr << "child: " << message << "\n";
                          return 2;
                      }
                      return 0;
                  }
              }),
              0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    chmod(dir.Path().c_str(), 0700);
}

TEST(PdfExport, PagesLaidOutOneAtATimeComeOutAsTheWholeReportDoes) {
    // Serial numbers of growing length give every label its own paper width; the pages are laid
    // out into one page object that each next page replaces, so a page not painted before the
    // next is made would come out at the wrong width.
    const FontMetricsMeasurer measurer;
    std::vector<TOrmStock> records(40);
    LabelReport report;
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].SetSerialNo("SN" + std::string(index + 1, '7'));
        records[index].SetMaterialNo("MAT-" + std::to_string(index));
        AddStockLabel(LabelTape::Tape9mm, report, records[index], LabelOptions(), measurer);
    }
    const TempDir folder;
    const std::string path = folder.File("labels.pdf");
    std::vector<const TOrmStock*> pointers;
    for (const TOrmStock& record : records) {
        pointers.push_back(&record);
    }
    ExportStockLabelsPdf(LabelTape::Tape9mm, pointers, LabelOptions(), measurer, path);
    const std::vector<QSizeF> sizes = PdfPageSizes(FileBytes(path));
    ASSERT_EQ(sizes.size(), records.size());
    EXPECT_EQ(sizes, PdfPageSizes(LabelReportPdf(report)));
    EXPECT_LT(sizes.front().width(), sizes.back().width());
}

TEST(PdfExport, NoPagesToWriteLeavesNoFileAndSaysWhy) {
    const TempDir folder;
    const std::string path = folder.File("labels.pdf");
    try {
        ExportLabelPagesPdf([]() -> const LabelPage* { return nullptr; }, path);
        ADD_FAILURE() << "an empty PDF was written";
    } catch (const LayerError& error) {
        EXPECT_NE(std::string(error.what()).find("labels.pdf"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(PdfExport, TheTextBeneathTheBarsIsWhatTheyHoldAndTheTextLineTheSerialAsStored) {
    const FontMetricsMeasurer measurer;
    LabelReport report;
    for (const char* serial : {"abc123xyz", "AB*CD"}) {
        TOrmStock stock;
        stock.SetSerialNo(serial);
        stock.SetMaterialNo("MAT-1");
        AddStockLabel(LabelTape::Tape12mm, report, stock, LabelOptions(), measurer);
    }
    const TempDir folder;
    const std::string path = folder.File("labels.pdf");
    ExportLabelReportPdf(report, path);
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(path), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains("ABC123XYZ")) << words.toStdString();
    EXPECT_TRUE(words.contains("ABCD")) << words.toStdString();
    // The serial numbers as stored show once each, in the first text line, not beneath the bars.
    EXPECT_EQ(words.count("MAT-1 · abc123xyz"), 1) << words.toStdString();
    EXPECT_EQ(words.count("abc123xyz"), 1) << words.toStdString();
    EXPECT_EQ(words.count("MAT-1 · AB*CD"), 1) << words.toStdString();
    EXPECT_EQ(words.count("AB*CD"), 1) << words.toStdString();
}
