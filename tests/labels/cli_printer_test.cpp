// stock-cli labels --printer, run as its own process against a CUPS scheduler of the test's own
// with the P-touch driver.
#include "labels/add_label_page.h"
#include "labels/label_font.h"
#include "labels/label_limits.h"
#include "labels/label_print_jobs.h"
#include "labels/queue_ppd.h"
#include "labels/text_measure.h"
#include "ptouch_raster.h"
#include "store/uData.h"
#include "support/cups_scheduler.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

constexpr const char* kQueue = "PT_P900W";
constexpr const char* kModel = "ptouch:0/ppd/ptouch-driver/Brother-PT-P900W-ptouch-pt.ppd";

class CliPrinter : public ::testing::Test {
protected:
    std::int64_t Add(const std::string& serialNo) {
        TDataMan store(DbPath);
        TOrmStock stock;
        stock.SetSerialNo(serialNo);
        stock.SetMaterialNo("MAT-1");
        stock.SetTechnology("Tech");
        stock.SetModule("Module");
        return store.AddRecord(stock);
    }

    // Runs stock-cli with the words after "labels"; its exit code.
    int Run(const std::vector<std::string>& words) {
        QStringList arguments = {"--db", QString::fromStdString(DbPath), "labels"};
        for (const std::string& word : words) {
            arguments << QString::fromStdString(word);
        }
        QProcess cli;
        // Qt warns on standard error when a program has no runtime folder; a desktop session
        // gives it one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(Runtime.Path()));
        cli.setProcessEnvironment(environment);
        cli.start(STOCK_CLI_PATH, arguments);
        EXPECT_TRUE(cli.waitForFinished(120000));
        Out = cli.readAllStandardOutput().toStdString();
        Err = cli.readAllStandardError().toStdString();
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }

    TempDir Folder;
    TempDir Runtime;
    std::string DbPath = Folder.File("stock.db");
    std::string Out;
    std::string Err;
};

TEST_F(CliPrinter, PrintsOneJobPerLabelAtItsOwnLengthAsThePreviewWould) {
    CupsScheduler scheduler;
    scheduler.AddQueue(kQueue, kModel);
    const auto shortSerial = Add("1");
    const auto longSerial = Add("LONG-SERIAL-0123456");
    ASSERT_EQ(Run({"--tape", "9", "--printer", kQueue, "--ids",
                   std::to_string(longSerial) + "," + std::to_string(shortSerial)}),
              0)
        << Err;
    // The scheduler numbers its jobs from 1.
    EXPECT_EQ(Out, "2 labels sent to " + std::string(kQueue) + ", jobs 1–2\n");
    EXPECT_EQ(Err, "");

    // The labels the options dialog would build from its initial values, in the store's order.
    const FontMetricsMeasurer measurer;
    LabelReport report;
    TDataMan store(DbPath);
    for (const auto id : {shortSerial, longSerial}) {
        AddStockLabel(LabelTape::Tape9mm, report, store.RetrieveRecord(id), DefaultLabelOptions(),
                      measurer);
    }
    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    const std::vector<QByteArray> jobs = scheduler.CapturedJobs(kQueue);
    ASSERT_EQ(jobs.size(), 2u) << scheduler.ErrorLog();
    for (std::size_t job = 0; job < jobs.size(); ++job) {
        const std::vector<QImage> pages = DecodePtouchRaster(jobs[job]);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NEAR(pages[0].width() * 25.4 / 360, report.Page(static_cast<int>(job)).PaperWidth,
                    1.0)
            << job;
    }
}

TEST_F(CliPrinter, EachFailureIsOneLineAndExitsOne) {
    const auto id = std::to_string(Add("S1"));
    {
        CupsScheduler scheduler;
        scheduler.AddQueue(kQueue, kModel);
        scheduler.RejectJobs(kQueue, "tape being changed");
        EXPECT_EQ(Run({"--tape", "12", "--printer", "NoSuchQueue", "--ids", id}), 1);
        EXPECT_EQ(Err, "stock-cli: There is no printer queue \"NoSuchQueue\"\n");
        EXPECT_EQ(Out, "");

        EXPECT_EQ(Run({"--tape", "12", "--printer", kQueue, "--ids", id}), 1);
        EXPECT_EQ(Err, "stock-cli: The printer queue \"" + std::string(kQueue) +
                           "\" refuses jobs: tape being changed\n");
        ASSERT_TRUE(scheduler.WaitForJobs());
        EXPECT_TRUE(scheduler.CapturedJobs(kQueue).empty());
    }
    // No scheduler listens on the socket any more.
    const std::string gone = Folder.File("no-scheduler.sock");
    setenv("CUPS_SERVER", gone.c_str(), 1);
    EXPECT_EQ(Run({"--tape", "12", "--printer", kQueue, "--ids", id}), 1);
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(Err, "stock-cli: The print service cannot be reached at " + gone +
                       ": No such file or directory\n");
    // A port nothing listens on: the address keeps its port, and the reason is the system's.
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    EXPECT_EQ(Run({"--tape", "12", "--printer", kQueue, "--ids", id}), 1);
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(Err, "stock-cli: The print service cannot be reached at 127.0.0.1:1: Connection "
                   "refused\n");
}

TEST_F(CliPrinter, APausedQueueKeepsTheJobsAndTheWarningGivesItsReason) {
    CupsScheduler scheduler;
    scheduler.AddQueue(kQueue, kModel);
    scheduler.Pause(kQueue, "paper out");
    ASSERT_EQ(Run({"--tape", "12", "--printer", kQueue, "--ids", std::to_string(Add("S1"))}), 0)
        << Err;
    EXPECT_EQ(Err, "stock-cli: The printer queue \"" + std::string(kQueue) +
                       "\" is paused: paper out; the labels wait there until it is resumed\n");
    EXPECT_EQ(Out, "1 label sent to " + std::string(kQueue) + ", job 1\n");
    EXPECT_TRUE(scheduler.CapturedJobs(kQueue).empty());
    scheduler.Resume(kQueue);
    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    EXPECT_EQ(scheduler.CapturedJobs(kQueue).size(), 1u);
}

// A label longer than the printer takes or a PDF page may be (200 inches, less than the
// P-touch driver's longest custom page) is named on standard error and not sent; the others
// are printed, and the command fails.
TEST_F(CliPrinter, ALabelTooLongToPrintIsNamedAndLeftOut) {
    CupsScheduler scheduler;
    scheduler.AddQueue(kQueue, kModel);
    ASSERT_GT(PpdLongestLabelMm(scheduler.QueuePpd(kQueue)).value_or(0), kLongestPdfPageMm);
    const auto first = Add(std::string(3000, 'W'));
    const auto second = Add("S2");
    EXPECT_EQ(Run({"--tape", "12", "--printer", kQueue, "--ids",
                   std::to_string(first) + "," + std::to_string(second)}),
              1);
    EXPECT_TRUE(Out.starts_with("1 label sent to " + std::string(kQueue) + ", job ")) << Out;
    EXPECT_TRUE(Err.starts_with("stock-cli: label 1, \"" + std::string(40, 'W') + "...\": "))
        << Err;
    EXPECT_TRUE(Err.ends_with(" mm, longer than 5,080.0 mm: left out\n")) << Err;
    EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    EXPECT_EQ(scheduler.CapturedJobs(kQueue).size(), 1u);
}

} // namespace
