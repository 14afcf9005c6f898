/*
 * Drives the preview dialog of a label report through its named actions and checks both what the
 * user is told and what a print queue receives. Tests put answers for the coming modal dialogs
 * into Runner.ModalAnswers, trigger an action, then read the status text, Runner.Messages and
 * Runner.ModalTitles. Where labels are printed, a CupsScheduler of the test's own captures the
 * jobs, which are decoded into pictures and measured against the page widths. Answers must be in
 * place before the action that uses them, and WaitForJobs comes before CapturedJobs. Page indexes
 * start at 0; labels, print ranges and job numbers start at 1.
 */
#include "common/layer_error.h"
#include "label_gui_fixture.h"
#include "labels/add_label_page.h"
#include "labels/label_page_view.h"
#include "labels/label_print_jobs.h"
#include "labels/page_renderer.h"
#include "labels/report_preview.h"
#include "labels/text_measure.h"
#include "pdf_pages.h"
#include "ptouch_raster.h"
#include "support/cups_scheduler.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>

namespace {

class ReportPreview : public LabelGuiTest {
protected:
    void SetUp() override {
        LabelGuiTest::SetUp();
        const FontMetricsMeasurer measurer;
        // The serial numbers have 1, 5 and 20 characters so that the labels differ in length. The
        // printing tests rely on this: they recognise which label a job holds by the width of its
        // picture. They also rely on there being exactly three labels, as in "3 labels sent".
        for (const char* serial : {"1", "A1-23", "SN12345678901234567X"}) {
            TOrmStock stock;
            stock.SetSerialNo(serial);
            stock.SetMaterialNo("MAT-100234");
            stock.SetLocalDescr("Hydraulics: Pump unit");
            AddStockLabel(LabelTape::Tape12mm, Report, stock, LabelOptions(), measurer);
        }
    }

    static void Trigger(QDialog& preview, const char* action) {
        // Actions are looked up by object name, so renaming one in the dialog fails here with that
        // name in the message. The ASSERT leaves only this helper; the calling test goes on after
        // a failure.
        auto* found = preview.findChild<QAction*>(action);
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }

    // An answer to the print dialog: accepting it sets the printer up from its controls, which
    // offer the queue and one copy; the answer then chooses two copies of labels 2 and 3.
    static ScriptedDialogRunner::Answer TwoCopiesOfLabelsTwoAndThree(const std::string& queue,
                                                                     bool collate) {
        // The queue name is captured by copy because the answer runs only when the print dialog
        // opens, long after this function has returned.
        return [queue, collate](QDialog& dialog) {
            QPrinter& printer = *dynamic_cast<QPrintDialog&>(dialog).printer();
            dialog.accept();
            EXPECT_EQ(printer.printerName().toStdString(), queue);
            EXPECT_EQ(printer.copyCount(), 1);
            // These settings come after accept(), which would otherwise overwrite them from the
            // dialog's controls. The range counts from 1 and includes both ends, so 2 to 3 means
            // page indexes 1 and 2, and two copies of each make four labels.
            printer.setCopyCount(2);
            printer.setCollateCopies(collate);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
        };
    }

    // The paper of each report page in millimetres, as a PDF of it should have.
    std::vector<QSizeF> ReportPaper(int first, int last) const {
        // Both bounds are page indexes from 0 and both are included: (0, 2) gives three sizes, (1,
        // 1) gives one.
        std::vector<QSizeF> sizes;
        for (int page = first; page <= last; ++page) {
            sizes.emplace_back(Report.Page(page).PaperWidth, Report.Page(page).PaperHeight);
        }
        return sizes;
    }

    static void ExpectPages(const std::vector<QSizeF>& actual,
                            const std::vector<QSizeF>& expected) {
        // The sizes must agree before the loop, which uses the indexes of actual to read expected.
        ASSERT_EQ(actual.size(), expected.size());
        // PDF pages are measured in points of 1/72 inch, so a size may differ from the report's
        // millimetres by up to one point, about 0.35 mm.
        constexpr double kOnePointInMm = 25.4 / 72;
        for (std::size_t page = 0; page < actual.size(); ++page) {
            EXPECT_NEAR(actual[page].width(), expected[page].width(), kOnePointInMm) << page;
            EXPECT_NEAR(actual[page].height(), expected[page].height(), kOnePointInMm) << page;
        }
    }

    QByteArray ReadFile(const std::string& path) const {
        QFile file(QString::fromStdString(path));
        // A file that cannot be opened is recorded as a failure, but the test goes on with an
        // empty array.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return file.readAll();
    }
};

TEST_F(ReportPreview, OpensMaximizedAtFullSizeOnTheFirstOfAllPages) {
    // The checks run inside the answer because ShowReport returns only once the dialog has closed.
    // Triggering act_Close at the end is what closes it, and the Accepted result below belongs to
    // that way out.
    Runner.ModalAnswers.push_back([this](QDialog& dialog) {
        auto& preview = dynamic_cast<ReportPreviewDialog&>(dialog);
        EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(preview.PageCount(), 3);
        EXPECT_EQ(preview.CurrentPage(), 0);
        EXPECT_EQ(preview.Zoom(), 1.0);
        const QSizeF paper = PaperSizeInPixels(Report.Page(0));
        const auto* view = preview.findChild<LabelPageView*>();
        ASSERT_NE(view, nullptr);
        // The view is the paper at zoom 1 with a surround on both sides, hence twice kSurround;
        // the one pixel of tolerance takes up rounding to whole widget pixels.
        EXPECT_NEAR(view->width(), paper.width() + 2 * LabelPageView::kSurround, 1);
        EXPECT_NEAR(view->height(), paper.height() + 2 * LabelPageView::kSurround, 1);
        Trigger(preview, "act_Close");
    });
    EXPECT_EQ(ShowReport(Report, Runner, nullptr), QDialog::Accepted);
    EXPECT_EQ(Runner.ModalTitles, QStringList({"Preview"}));
}

TEST_F(ReportPreview, NavigatesThroughEveryPage) {
    ReportPreviewDialog preview(Report, Runner, nullptr);
    auto* pageNumber = preview.findChild<QSpinBox*>("edt_PageNumber");
    ASSERT_NE(pageNumber, nullptr);
    // Each step starts from the page the one before it left. The third act_NextPage stays on page
    // 2 and the second step back from the front stays on page 0, so moving past either end must
    // neither wrap round nor leave the range.
    const struct {
        const char* Action;
        int Page;
    } steps[] = {{"act_NextPage", 1},  {"act_NextPage", 2},  {"act_NextPage", 2},
                 {"act_PriorPage", 1}, {"act_FirstPage", 0}, {"act_PriorPage", 0},
                 {"act_LastPage", 2}};
    for (const auto& step : steps) {
        Trigger(preview, step.Action);
        EXPECT_EQ(preview.CurrentPage(), step.Page) << step.Action;
        EXPECT_EQ(pageNumber->value(), step.Page + 1) << step.Action;
    }
    // The link works the other way too: a number set in the box turns the page, with 2 in the box
    // meaning page index 1.
    pageNumber->setValue(2);
    EXPECT_EQ(preview.CurrentPage(), 1);
}

TEST_F(ReportPreview, ZoomsInStepsAndToTheWindow) {
    ReportPreviewDialog preview(Report, Runner, nullptr);
    // The fitting zooms depend on the size of the viewport, so the window gets a fixed size and is
    // shown before they are measured.
    preview.resize(1000, 600);
    preview.show();
    Trigger(preview, "act_ZoomIn");
    EXPECT_EQ(preview.Zoom(), 1.5);
    Trigger(preview, "act_ZoomOut");
    Trigger(preview, "act_ZoomOut");
    // The zoom steps are not one constant factor or difference: from 1.5, two steps of a factor
    // 1.5 would end at 0.67 and two steps of 0.5 at 0.5, but the expected value is 0.75.
    EXPECT_EQ(preview.Zoom(), 0.75);

    Trigger(preview, "act_FitWidth");
    const auto* scrollArea = preview.findChild<QScrollArea*>();
    const auto* view = preview.findChild<LabelPageView*>();
    EXPECT_GT(preview.Zoom(), 1.0);
    // Fitting the width must fill more than nine tenths of the viewport without exceeding it.
    // maximumViewportSize is the room there is with no scroll bars showing, so the bound does not
    // depend on whether one is visible.
    EXPECT_LE(view->width(), scrollArea->maximumViewportSize().width());
    EXPECT_GT(view->width(), scrollArea->maximumViewportSize().width() * 0.9);
    const double fitWidth = preview.Zoom();
    Trigger(preview, "act_WholePage");
    // The whole page has to fit in height as well as width, so its zoom can equal the one that
    // fits the width but never exceed it.
    EXPECT_LE(preview.Zoom(), fitWidth);
    EXPECT_LE(view->height(), scrollArea->maximumViewportSize().height());
}

TEST_F(ReportPreview, PrintsEachChosenLabelAsAJobOfItsOwnLengthWithTheChosenCopies) {
    CupsScheduler scheduler;
    const std::string queue = "PT_P700";
    scheduler.AddQueue(queue, "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd");
    ReportPreviewDialog preview(Report, Runner, nullptr);
    Runner.ModalAnswers.push_back(TwoCopiesOfLabelsTwoAndThree(queue, false));
    Trigger(preview, "act_Print");
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join('|').toStdString();
    // The scheduler numbers its jobs from 1.
    EXPECT_TRUE(preview.StatusText().endsWith(" · 4 labels sent to PT_P700, jobs 1–2"))
        << preview.StatusText().toStdString();

    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    const std::vector<QByteArray> jobs = scheduler.CapturedJobs(queue);
    ASSERT_EQ(jobs.size(), 2u) << scheduler.ErrorLog();
    // Uncollated copies stay together: four labels make two jobs, each with both copies of one
    // label. The range began at label 2, so job 0 is compared with page index 1 and job 1 with
    // page index 2.
    for (std::size_t job = 0; job < jobs.size(); ++job) {
        const std::vector<QImage> copies = DecodePtouchRaster(jobs[job]);
        ASSERT_EQ(copies.size(), 2u) << job;
        for (const QImage& copy : copies) {
            // The driver prints at 180 dpi; the label is as long as its page in the preview.
            EXPECT_NEAR(copy.width() * 25.4 / 180,
                        Report.Page(static_cast<int>(job) + 1).PaperWidth, 1.0)
                << job;
        }
    }
}

// With a printer chosen the preview shows each label as that printer prints it: on its dot grid,
// at the length that comes out of it, within one dot.
TEST_F(ReportPreview, WithAPrinterChosenThePagesShowAsTheyPrint) {
    CupsScheduler scheduler;
    const std::string queue = "PT_P900W";
    scheduler.AddQueue(queue, "ptouch:0/ppd/ptouch-driver/Brother-PT-P900W-ptouch-pt.ppd");
    ReportPreviewDialog preview(Report, Runner, nullptr);
    auto* printers = preview.findChild<QComboBox*>("cbobx_Printer");
    ASSERT_NE(printers, nullptr);
    // One entry stands for no printer and one for the queue added above, which makes index 1 the
    // queue when it is chosen below.
    ASSERT_EQ(printers->count(), 2);
    EXPECT_EQ(printers->itemText(0), "No printer");
    const QString pdfStatus = preview.StatusText();
    printers->setCurrentIndex(1);
    EXPECT_EQ(preview.PrinterName(), "PT_P900W");
    const FontMetricsMeasurer measurer;
    // The report is laid out for the queue a second time, apart from the dialog, to get the
    // lengths that both the status line and the printed tape must match.
    const LabelReport printed = LabelQueue("PT_P900W").LayOut(Report, measurer);
    // The locale is fixed so that the expected lengths are written with a decimal point whatever
    // the machine's own settings are.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int page = 0; page < preview.PageCount(); ++page) {
        preview.ShowPage(page);
        EXPECT_TRUE(preview.StatusText().contains(
            QStringLiteral(" · %1 mm · ")
                .arg(english.toString(printed.Page(page).PaperWidth, 'f', 1))))
            << preview.StatusText().toStdString();
        EXPECT_TRUE(preview.StatusText().contains(" of tape on PT_P900W"));
    }
    // The printer chosen in the preview must already be selected when the print dialog opens.
    // Accepting it unchanged prints all three labels once, one job each.
    Runner.ModalAnswers.push_back([](QDialog& dialog) {
        EXPECT_EQ(dynamic_cast<QPrintDialog&>(dialog).printer()->printerName(), "PT_P900W");
        dialog.accept();
    });
    Trigger(preview, "act_Print");
    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    const std::vector<QByteArray> jobs = scheduler.CapturedJobs(queue);
    ASSERT_EQ(jobs.size(), 3u) << scheduler.ErrorLog();
    for (std::size_t job = 0; job < jobs.size(); ++job) {
        const std::vector<QImage> pages = DecodePtouchRaster(jobs[job]);
        ASSERT_EQ(pages.size(), 1u);
        // At 360 dpi the width in dots times 25.4 / 360 gives millimetres. The tolerance is one
        // dot, about 0.07 mm, plus a sliver for floating-point rounding.
        EXPECT_NEAR(pages[0].width() * 25.4 / 360, printed.Page(static_cast<int>(job)).PaperWidth,
                    25.4 / 360 + 1e-9)
            << job;
    }

    printers->setCurrentIndex(0);
    preview.ShowPage(0);
    EXPECT_EQ(preview.PrinterName(), "");
    // Only the start is compared, because a note about the jobs sent may still follow the status
    // text that was kept before a printer was chosen.
    EXPECT_TRUE(preview.StatusText().startsWith(pdfStatus)) << preview.StatusText().toStdString();
}

// A LabelManager's driver feeds blank tape around each label; the length shown counts it, and
// the page is the band its head prints.
TEST_F(ReportPreview, TheLengthShownForALabelManagerCountsItsBlankFeed) {
    CupsScheduler scheduler;
    scheduler.AddQueue("LM_PnP", "dymo:0/cups/model/lmpnp.ppd");
    ReportPreviewDialog preview(Report, Runner, nullptr);
    preview.ChoosePrinter("LM_PnP");
    const LabelQueue queue("LM_PnP");
    // The expected feed is 60 points, about 21.2 mm, and the printed band checked below is 23
    // points, about 8.1 mm, which is narrower than the 12 mm tape. The status line has to show the
    // page's width plus this feed.
    const double feed = queue.BlankFeedMm(LabelTape::Tape12mm);
    EXPECT_NEAR(feed, 60 * 25.4 / 72, 1e-9);
    const LabelReport printed = queue.LayOut(Report, FontMetricsMeasurer());
    EXPECT_NEAR(printed.Page(0).PaperHeight, 23 * 25.4 / 72, 1e-9);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_TRUE(preview.StatusText().startsWith(
        QStringLiteral("Label 1 of 3 · %1 mm · ")
            .arg(english.toString(printed.Page(0).PaperWidth + feed, 'f', 1))))
        << preview.StatusText().toStdString();
}

TEST_F(ReportPreview, CollatedCopiesComeOutAsWholeSets) {
    CupsScheduler scheduler;
    const std::string queue = "PT_P700";
    scheduler.AddQueue(queue, "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd");
    ReportPreviewDialog preview(Report, Runner, nullptr);
    Runner.ModalAnswers.push_back(TwoCopiesOfLabelsTwoAndThree(queue, true));
    Trigger(preview, "act_Print");
    // The same choice makes two jobs uncollated but four here: whole sets alternate between labels
    // of different length, so each label of each set goes out as a job of its own.
    EXPECT_TRUE(preview.StatusText().endsWith(" · 4 labels sent to PT_P700, jobs 1–4"))
        << preview.StatusText().toStdString();
    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    const std::vector<QByteArray> jobs = scheduler.CapturedJobs(queue);
    ASSERT_EQ(jobs.size(), 4u) << scheduler.ErrorLog();
    // Labels 2 and 3 differ in length: the jobs print them 2, 3, 2, 3, one copy each.
    const int labels[] = {1, 2, 1, 2};
    // The values in labels are page indexes, so 1 stands for label 2. Comparing the width of each
    // job's picture with its page proves the order of the sets, not just the number of jobs.
    for (std::size_t job = 0; job < jobs.size(); ++job) {
        const std::vector<QImage> pages = DecodePtouchRaster(jobs[job]);
        ASSERT_EQ(pages.size(), 1u) << job;
        EXPECT_NEAR(pages[0].width() * 25.4 / 180, Report.Page(labels[job]).PaperWidth, 1.0) << job;
    }
}

// A paused queue is named with its reason before anything is sent: Print anyway sends the
// labels, which wait in it; Cancel sends nothing. A queue that refuses jobs is named and gets
// none.
TEST_F(ReportPreview, APausedOrRefusingQueueIsNamedWithItsReasonBeforeSending) {
    CupsScheduler scheduler;
    const std::string queue = "PT_P700";
    scheduler.AddQueue(queue, "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd");
    scheduler.Pause(queue, "paper out");
    ReportPreviewDialog preview(Report, Runner, nullptr);
    const auto choosePrinter = [&](QDialog& dialog) {
        dialog.accept();
        dynamic_cast<QPrintDialog&>(dialog).printer()->setCopyCount(1);
    };
    QString asked;
    // The returned answer keeps the question's text in asked, so the test can check it after the
    // dialog has closed. It holds a reference, which is valid because asked lives until the end of
    // the test.
    const auto answer = [&](const char* button) {
        return [&asked, button](QDialog& dialog) {
            asked = dynamic_cast<QMessageBox&>(dialog).text();
            ClickButton(dialog, button);
        };
    };
    // The answers are used up in order, two for each Print: the print dialog first, then the
    // question about the paused queue.
    Runner.ModalAnswers = {choosePrinter, answer("btn_Cancel"), choosePrinter,
                           answer("btn_PrintAnyway")};
    Trigger(preview, "act_Print");
    EXPECT_EQ(asked, "The printer queue \"PT_P700\" is paused: paper out.\nThe labels wait in "
                     "the queue until it is resumed.");
    EXPECT_FALSE(preview.StatusText().contains("sent")) << preview.StatusText().toStdString();
    auto* cancel = preview.findChild<QAction*>("act_CancelPrinting");
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isEnabled());
    Trigger(preview, "act_Print");
    // The numbers start at 1 although this is the second Print, so the cancelled attempt created
    // no job in the scheduler.
    EXPECT_TRUE(preview.StatusText().endsWith(" · 3 labels sent to PT_P700, jobs 1–3"))
        << preview.StatusText().toStdString();
    EXPECT_EQ(Runner.ModalTitles,
              QStringList({"Print", "Printer paused", "Print", "Printer paused"}));
    // The jobs wait in the paused queue: Cancel Printing is offered and cancels them all.
    EXPECT_TRUE(cancel->isEnabled());
    Trigger(preview, "act_CancelPrinting");
    EXPECT_TRUE(preview.StatusText().endsWith(" · 3 labels sent to PT_P700, jobs 1–3 · 3 jobs "
                                              "cancelled"))
        << preview.StatusText().toStdString();
    EXPECT_FALSE(cancel->isEnabled());
    // Resuming the queue is what proves the cancellation: a job still waiting in it would now come
    // out and be captured.
    scheduler.Resume(queue);
    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    EXPECT_TRUE(scheduler.CapturedJobs(queue).empty());

    // Printed anyway, the jobs come out once the queue is resumed, and nothing is left to cancel.
    Runner.ModalAnswers = {choosePrinter};
    // The queue is running again, so no question is asked and a single answer is enough. The
    // cancelled jobs keep their numbers, which is why the new ones are 4, 5 and 6.
    Trigger(preview, "act_Print");
    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    EXPECT_EQ(scheduler.CapturedJobs(queue).size(), 3u);
    EXPECT_EQ(UnfinishedJobs("PT_P700", {4, 5, 6}), std::vector<int>());

    scheduler.RejectJobs(queue, "tape being changed");
    Runner.ModalAnswers = {choosePrinter};
    Trigger(preview, "act_Print");
    // The whole list is compared, so this also shows that none of the earlier prints in this test
    // reported a message.
    EXPECT_EQ(Runner.Messages,
              QStringList({"The printer queue \"PT_P700\" refuses jobs: tape being changed"}));
}

TEST_F(ReportPreview, WithoutThePrintServiceSaysWhereItWasSoughtAndWhy) {
    const std::string gone = Folder.File("no-scheduler.sock");
    // The variable points CUPS at a socket path where nothing exists. It holds for the whole
    // process, so it is removed again before the checks, whatever their outcome.
    setenv("CUPS_SERVER", gone.c_str(), 1);
    ReportPreviewDialog preview(Report, Runner, nullptr);
    Trigger(preview, "act_Print");
    unsetenv("CUPS_SERVER");
    EXPECT_EQ(Runner.Messages,
              QStringList(QString::fromStdString("The print service cannot be reached at " + gone +
                                                 ": No such file or directory")));
    // The failure is reported before any print dialog opens, so no answer had to be prepared.
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
}

TEST_F(ReportPreview, PrintToFileWritesEachLabelOnItsOwnPaper) {
    CupsScheduler scheduler;
    // A queue is needed even though the output goes to files, because with no printer set up Print
    // stops at a message and opens no dialog.
    scheduler.AddQueue("PT_P700", "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd");
    const std::string all = Folder.File("all.pdf");
    const std::string second = Folder.File("second.pdf");
    ReportPreviewDialog preview(Report, Runner, nullptr);
    // The answers send the output to a PDF file, as the dialog's "Print to File" would.
    Runner.ModalAnswers.push_back([&](QDialog& dialog) {
        QPrinter& printer = *dynamic_cast<QPrintDialog&>(dialog).printer();
        dialog.accept();
        EXPECT_EQ(printer.copyCount(), 1);
        printer.setOutputFileName(QString::fromStdString(all));
    });
    Runner.ModalAnswers.push_back([&](QDialog& dialog) {
        QPrinter& printer = *dynamic_cast<QPrintDialog&>(dialog).printer();
        dialog.accept();
        printer.setOutputFileName(QString::fromStdString(second));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
    });
    // The third Print is cancelled in the dialog and must leave no trace: no message and no job.
    Runner.ModalAnswers.push_back([](QDialog& dialog) { dialog.reject(); });

    Trigger(preview, "act_Print");
    Trigger(preview, "act_Print");
    Trigger(preview, "act_Print");
    ExpectPages(PdfPageSizes(ReadFile(all)), ReportPaper(0, 2));
    ExpectPages(PdfPageSizes(ReadFile(second)), ReportPaper(1, 1));
    EXPECT_TRUE(Runner.Messages.isEmpty());
    ASSERT_TRUE(scheduler.WaitForJobs());
    // Output directed to a file must not reach the queue as well.
    EXPECT_TRUE(scheduler.CapturedJobs("PT_P700").empty());
}

TEST_F(ReportPreview, WithNoPrinterSetUpPrintSaysSoAndPrintsNothing) {
    // The scheduler runs but has no queue, which is a different case from a print service that
    // cannot be reached and gets its own message.
    CupsScheduler scheduler;
    ReportPreviewDialog preview(Report, Runner, nullptr);
    Trigger(preview, "act_Print");
    EXPECT_EQ(
        Runner.Messages,
        QStringList({"No printer is set up. Use Export to PDF to keep the labels as a file."}));
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
}

TEST_F(ReportPreview, NamesTheLabelsWhoseBarcodesLeaveCharactersOutBeforePrinting) {
    CupsScheduler scheduler;
    scheduler.AddQueue("PT_P700", "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd");
    const FontMetricsMeasurer measurer;
    TOrmStock stock;
    // The three labels from SetUp come first, so the two added here are labels 4 and 5 in the
    // warning.
    stock.SetSerialNo("Ä-100");
    stock.SetMaterialNo("MAT-9");
    AddStockLabel(LabelTape::Tape12mm, Report, stock, LabelOptions(), measurer);
    // An empty serial number gets no bars and is named in the same warning.
    stock.SetSerialNo("");
    AddStockLabel(LabelTape::Tape12mm, Report, stock, LabelOptions(), measurer);
    ReportPreviewDialog preview(Report, Runner, nullptr);
    Runner.ModalAnswers.push_back([&](QDialog& dialog) {
        // The message has to be there already when the print dialog opens, so that the user can
        // still back out, as this answer does.
        EXPECT_EQ(Runner.Messages.size(), 1);
        dialog.reject();
    });
    Trigger(preview, "act_Print");
    EXPECT_EQ(Runner.Messages, QStringList({"These barcodes leave out characters that Code 39 "
                                            "cannot encode:\nlabel 4, \"Ä-100\": \"Ä\"\n"
                                            "label 5, \"\": nothing to encode (no barcode)"}));
    EXPECT_EQ(Runner.ModalTitles.size(), 1);

    // The preview gives the same two reasons page by page: the last page is label 5 with the empty
    // number, the one before it label 4.
    Trigger(preview, "act_LastPage");
    EXPECT_TRUE(preview.StatusText().endsWith(" · no barcode: the serial number is empty"))
        << preview.StatusText().toStdString();
    Trigger(preview, "act_PriorPage");
    EXPECT_TRUE(preview.StatusText().endsWith(" · the barcode leaves out \"Ä\""))
        << preview.StatusText().toStdString();
}

// A label longer than the printer takes, or a PDF page may be, is not sent: Print names it
// after sending the others.
TEST_F(ReportPreview, PrintNamesALabelTooLongToPrintAndSendsTheOthers) {
    CupsScheduler scheduler;
    scheduler.AddQueue("PT_P700", "ptouch:0/ppd/ptouch-driver/Brother-PT-P700-ptouch-pt.ppd");
    TOrmStock stock;
    // The serial number serves two checks: its barcode makes the label far too long to print, and
    // its text must be cut in the message to the first 40 characters followed by "...".
    stock.SetSerialNo(std::string(3000, 'W'));
    AddStockLabel(LabelTape::Tape12mm, Report, stock, LabelOptions(), FontMetricsMeasurer());
    ReportPreviewDialog preview(Report, Runner, nullptr);
    Runner.ModalAnswers.push_back([](QDialog& dialog) { dialog.accept(); });
    Trigger(preview, "act_Print");
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Runner.Messages[0].startsWith("These labels are longer than the printer takes "
                                              "and were left out:\nlabel 4, \"" +
                                              QString(40, 'W') + "...\": "))
        << Runner.Messages[0].toStdString();
    ASSERT_TRUE(scheduler.WaitForJobs()) << scheduler.ErrorLog();
    // Only the long label is left out; the three from SetUp still make one job each.
    EXPECT_EQ(scheduler.CapturedJobs("PT_P700").size(), 3u) << scheduler.ErrorLog();
}

TEST_F(ReportPreview, StatusLineShowsTheLabelsLengthAndTheTapeOfTheReport) {
    const FontMetricsMeasurer measurer;
    // Twenty more labels make 23 in all and bring the tape to over 1000 mm, so that the total in
    // the status line needs a thousands separator.
    for (int label = 0; label < 20; ++label) {
        TOrmStock stock;
        stock.SetSerialNo("SN-" + std::to_string(100000 + label));
        stock.SetMaterialNo("MAT-100234");
        stock.SetLocalDescr("Hydraulics: Pump unit");
        AddStockLabel(LabelTape::Tape12mm, Report, stock, LabelOptions(), measurer);
    }
    ReportPreviewDialog preview(Report, Runner, nullptr);
    const auto* status = preview.findChild<QLabel*>("lbl_Status");
    ASSERT_NE(status, nullptr);
    double tape = 0;
    for (int page = 0; page < Report.PageCount(); ++page) {
        tape += Report.Page(page).PaperWidth;
    }
    ASSERT_GT(tape, 1000);
    // The pattern is anchored at both ends, so any extra note in the status fails it. The total is
    // caught in two groups around the comma and joined again below: "1" and "234" would be read as
    // 1234.
    static const QRegularExpression form(
        QStringLiteral(R"(^Label (\d+) of 23 · (\d+\.\d) mm · (\d),(\d{3}) mm of tape$)"));
    for (const int page : {0, 1, 22}) {
        preview.ShowPage(page);
        const QRegularExpressionMatch match = form.match(status->text());
        ASSERT_TRUE(match.hasMatch()) << status->text().toStdString();
        EXPECT_EQ(match.captured(1).toInt(), page + 1);
        // The length is shown with one decimal, so rounding can move it by at most 0.05 mm. The
        // total is a whole number and must be the same on each page visited.
        EXPECT_NEAR(match.captured(2).toDouble(), Report.Page(page).PaperWidth, 0.05);
        EXPECT_EQ((match.captured(3) + match.captured(4)).toInt(), qRound(tape));
    }
}

TEST_F(ReportPreview, ShowsNothingPastThePaper) {
    // A page whose text box reaches below and beside its paper.
    LabelReport report;
    LabelPage& page = report.AddPage();
    page.Orientation = LabelOrientation::Landscape;
    page.PaperWidth = 20;
    page.PaperHeight = 9;
    LabelText text;
    text.Width = 200;
    text.Height = 80;
    text.Text = QStringLiteral("████████████████");
    text.Font = {QString(), 40, true};
    page.Texts = {text};

    LabelPageView view;
    // The view is given a pointer to a page inside report. Since report is declared first, it is
    // destroyed last and outlives the view.
    view.SetPage(&report.Page(0), 1);
    const QImage image = view.grab().toImage();
    const QSizeF paper = PaperSizeInPixels(report.Page(0));
    // A pixel near the corner, outside the paper, gives the colour that every other pixel off the
    // paper must have.
    const QColor surround = image.pixelColor(1, 1);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool onPaper =
                x >= LabelPageView::kSurround && x < LabelPageView::kSurround + paper.width() &&
                y >= LabelPageView::kSurround && y < LabelPageView::kSurround + paper.height();
            if (!onPaper) {
                EXPECT_EQ(image.pixelColor(x, y), surround) << x << "," << y;
                // The test stops at the first stray pixel, since a text running over the edge
                // would otherwise report a failure for each of its pixels.
                if (image.pixelColor(x, y) != surround) {
                    return;
                }
            } else if (qGray(image.pixel(x, y)) < 128) {
                ++inked;
            }
        }
    }
    // Without this check a view that drew no text at all would pass.
    EXPECT_GT(inked, 0);
}

TEST_F(ReportPreview, ExportsToANewPdfFileAndLeavesAnExistingOneAlone) {
    const std::string path = Folder.File("labels.pdf");
    ReportPreviewDialog preview(Report, Runner, nullptr);
    // The empty name stands for a file dialog that was cancelled, so the first export must write
    // nothing and the second uses the real path.
    Runner.SaveFileNames = {QString(), QString::fromStdString(path)};
    Trigger(preview, "act_ExportPdf");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    Trigger(preview, "act_ExportPdf");
    ExpectPages(PdfPageSizes(ReadFile(path)), ReportPaper(0, 2));

    WriteTextFile(path, "keep me");
    Runner.SaveFileNames = {QString::fromStdString(path)};
    // ExportPdf is called directly instead of through its action, so that the exception reaches
    // the test. The file's text is read back afterwards to show that the refusal came before
    // anything was overwritten.
    EXPECT_THROW(preview.ExportPdf(), LayerError);
    EXPECT_EQ(ReadTextFile(path), "keep me");
}

} // namespace
