/*
 * Carries stock through the whole label path: rows are seeded, their labels exported to one PDF,
 * pdftoppm turns its pages into images, and what zbarimg reads is typed into the open window as a
 * scan. Position ties the steps together: entry i of the stored list has ID i + 1 and page i, so
 * the order must hold from seeding to reading.
 */
#include "labels/add_label_page.h"
#include "labels/breaking_serials.h"
#include "labels/label_font.h"
#include "labels/pdf_export.h"
#include "labels/text_measure.h"
#include "mainwindow/key_typing.h"
#include "mainwindow/window_fixture.h"
#include "store/uData.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>

namespace {

// The output is trimmed because zbarimg ends a reading with a line break, which must not be typed
// as part of the serial number.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The labels of the breaking set printed to a PDF file and read back by zbar: what zbar reads,
// typed at a scanner's pace, finds the item each label was printed for. The empty serial number
// is left out: its label holds no characters to scan.
TEST_F(WindowTest, WhatZbarReadsFromEachPrintedLabelFindsItsItem) {
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftoppm").isEmpty());
    ASSERT_FALSE(QStandardPaths::findExecutable("zbarimg").isEmpty());
    std::vector<StoredStock> stored;
    for (const char* serial : kBreakingSerials) {
        stored.push_back({serial, "Hydraulics", "Pump"});
    }
    stored.push_back({"sn-000123", "Hydraulics", "Pump"});
    Seed(stored);
    Open();

    const FontMetricsMeasurer measurer;
    LabelReport report;
    for (std::size_t index = 0; index < stored.size(); ++index) {
        AddStockLabel(LabelTape::Tape12mm, report,
                      DataMan->RetrieveRecord(static_cast<std::int64_t>(index) + 1),
                      DefaultLabelOptions(), measurer);
    }
    const std::string pdf = Dir.File("labels.pdf");
    ExportLabelReportPdf(report, pdf);
    RunTool("pdftoppm", {"-r", "300", "-png", QString::fromStdString(pdf),
                         QString::fromStdString(Dir.File("label"))});
    // Sorted by name, which is page order because pdftoppm pads the page numbers to one width: 02
    // comes before 10.
    const QStringList pages =
        QDir(QString::fromStdString(Dir.Path())).entryList({"label-*.png"}, QDir::Files);
    ASSERT_EQ(pages.size(), static_cast<qsizetype>(stored.size()));

    Grid()->setFocus();
    for (int index = 0; index < pages.size(); ++index) {
        const QString read =
            RunTool("zbarimg",
                    {"--quiet", "--raw", QString::fromStdString(Dir.Path()) + "/" + pages[index]});
        ASSERT_FALSE(read.isEmpty()) << stored[static_cast<std::size_t>(index)].SerialNo;
        TypeKeys(read, kScannerPace);
        // The report repeats the characters read, which may differ from the stored serial number,
        // so the ID is what proves the match.
        EXPECT_EQ(ReportText(),
                  QStringLiteral("Scanned %1: ID %2, Hydraulics Pump").arg(read).arg(index + 1))
            << stored[static_cast<std::size_t>(index)].SerialNo;
    }
}

} // namespace
