/*
 * Shows a label report one page at a time in a dialog, from which it is printed or exported as
 * PDF. Page navigation, zoom and printer choice each change a field and end in Refresh, which
 * redraws the view, page number, zoom and status line from those fields. The pages drawn are the
 * copy laid out for the chosen printer when there is one, while page count, printing and export
 * work from the report itself. Printing remembers the jobs it sent, and a timer polls them until
 * none is unfinished. The report and the runner are held by reference, so both must outlive the
 * dialog.
 */
#include "labels/report_preview.h"

#include "common/layer_error.h"
#include "dialogs/dialog_runner.h"
#include "labels/add_label_page.h"
#include "labels/label_page_view.h"
#include "labels/label_print_jobs.h"
#include "labels/label_printing.h"
#include "labels/label_report.h"
#include "labels/locale_numbers.h"
#include "labels/page_renderer.h"
#include "labels/pdf_export.h"
#include "labels/text_measure.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Must stay in ascending order, because ZoomIn and ZoomOut search it by halving. The limits below
// lie outside the steps, so zooming in from 12.0 gives 16.0 and zooming out from 0.25 gives 0.1.
constexpr std::array kZoomSteps = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0};
constexpr double kSmallestZoom = 0.1;
constexpr double kLargestZoom = 16.0;
constexpr int kJobWatchMilliseconds = 2000;

} // namespace

ReportPreviewDialog::ReportPreviewDialog(const LabelReport& report, DialogRunner& runner,
                                         QWidget* parent)
    : QDialog(parent), FReport(report), FRunner(runner) {
    setWindowTitle(QStringLiteral("Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The whole screen also where no window manager maximizes the window.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    setWindowState(Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Needs the layout set above, to which it adds its row. Called before the scroll area is
    // added, so that the toolbar ends up on top.
    BuildToolBar();
    FPageView = new LabelPageView;
    FScrollArea = new QScrollArea;
    FScrollArea->setBackgroundRole(QPalette::Dark);
    FScrollArea->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the view here.
    FScrollArea->setWidget(FPageView);
    layout->addWidget(FScrollArea);
    FStatusText = new QLabel(this);
    FStatusText->setObjectName(QStringLiteral("lbl_Status"));
    FStatusText->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(FStatusText);
    // Comes last because it writes to the view, the page number, the zoom text and the status
    // text, which must all exist by now.
    Refresh();
}

// Print and Export lead the toolbar and Close has a toolbar of its own at the right end, so
// on a narrow or scaled screen the zoom commands at the toolbar's end fold into its overflow
// menu first and the commands that finish the preview stay in view.
void ReportPreviewDialog::BuildToolBar() {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    auto* closeBar = new QToolBar(this);
    closeBar->setObjectName(QStringLiteral("CloseBar"));
    row->addWidget(toolBar, 1);
    row->addWidget(closeBar);
    // The cast relies on the constructor having installed a QVBoxLayout before this call.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    // The handler may be a member function or a lambda without parameters; the checked flag that
    // triggered carries is then dropped. An empty key sequence leaves the action without a
    // shortcut.
    const auto addAction = [this](QToolBar* bar, const char* name, const QString& text,
                                  const QKeySequence& shortcut, auto handler) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    addAction(toolBar, "act_Print", QStringLiteral("Print..."), QKeySequence::Print,
              &ReportPreviewDialog::Print);
    addAction(toolBar, "act_ExportPdf", QStringLiteral("Export to PDF..."), QKeySequence::Save,
              &ReportPreviewDialog::ExportPdf);
    // The printer the pages are shown for: none shows them as a PDF file has them.
    FPrinterChoice = new QComboBox(toolBar);
    FPrinterChoice->setObjectName(QStringLiteral("cbobx_Printer"));
    FPrinterChoice->addItem(QStringLiteral("No printer"));
    FPrinterChoice->addItems(QPrinterInfo::availablePrinterNames());
    // Connected only after the items are in: the first item added becomes current and would
    // otherwise run ChoosePrinter, and with it Refresh, before the page view exists. Index 0 is
    // "No printer" and is passed on as an empty name.
    connect(FPrinterChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        ChoosePrinter(index > 0 ? FPrinterChoice->itemText(index) : QString());
    });
    toolBar->addWidget(FPrinterChoice);
    FCancelPrinting = addAction(toolBar, "act_CancelPrinting", QStringLiteral("Cancel Printing"),
                                QKeySequence(), &ReportPreviewDialog::CancelPrinting);
    FCancelPrinting->setEnabled(false);
    // While jobs of the report wait or print, the action stays offered; it goes once they are
    // done.
    FJobWatch = new QTimer(this);
    FJobWatch->setInterval(kJobWatchMilliseconds);
    connect(FJobWatch, &QTimer::timeout, this, &ReportPreviewDialog::WatchJobs);
    toolBar->addSeparator();
    addAction(toolBar, "act_FirstPage", QStringLiteral("First"),
              QKeySequence::MoveToStartOfDocument, [this] { ShowPage(0); });
    addAction(toolBar, "act_PriorPage", QStringLiteral("Previous"),
              QKeySequence::MoveToPreviousPage, [this] { ShowPage(FCurrentPage - 1); });
    FPageNumber = new QSpinBox(toolBar);
    FPageNumber->setObjectName(QStringLiteral("edt_PageNumber"));
    // An empty report still gets the range 1 to 1. Raising the minimum moves the value from 0 to
    // 1, so the signal is connected further down, when that change can no longer reach ShowPage.
    FPageNumber->setRange(1, std::max(1, PageCount()));
    FPageNumber->setSuffix(QStringLiteral(" / %1").arg(PageCount()));
    // Without this, typing 25 would show page 2 on the way to page 25.
    FPageNumber->setKeyboardTracking(false);
    connect(FPageNumber, &QSpinBox::valueChanged, this,
            [this](int number) { ShowPage(number - 1); });
    toolBar->addWidget(FPageNumber);
    addAction(toolBar, "act_NextPage", QStringLiteral("Next"), QKeySequence::MoveToNextPage,
              [this] { ShowPage(FCurrentPage + 1); });
    addAction(toolBar, "act_LastPage", QStringLiteral("Last"), QKeySequence::MoveToEndOfDocument,
              [this] { ShowPage(PageCount() - 1); });
    toolBar->addSeparator();
    FZoomText = new QLabel(toolBar);
    FZoomText->setObjectName(QStringLiteral("lbl_Zoom"));
    // Room for four digits, enough for the largest zoom of 1600 %, so the actions after it do not
    // shift as the zoom changes.
    FZoomText->setMinimumWidth(
        FZoomText->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")));
    FZoomText->setAlignment(Qt::AlignCenter);
    toolBar->addWidget(FZoomText);
    addAction(toolBar, "act_ZoomIn", QStringLiteral("Zoom In"), QKeySequence::ZoomIn,
              &ReportPreviewDialog::ZoomIn);
    addAction(toolBar, "act_ZoomOut", QStringLiteral("Zoom Out"), QKeySequence::ZoomOut,
              &ReportPreviewDialog::ZoomOut);
    addAction(toolBar, "act_FitWidth", QStringLiteral("Page Width"), QKeySequence(),
              &ReportPreviewDialog::FitWidth);
    addAction(toolBar, "act_WholePage", QStringLiteral("Whole Page"), QKeySequence(),
              &ReportPreviewDialog::WholePage);
    addAction(closeBar, "act_Close", QStringLiteral("Close"), QKeySequence(),
              &ReportPreviewDialog::accept);
}

// Counts the report's own pages even while a printer's layout is shown. The same index is used on
// both, so a layout has to keep the report's pages one for one.
int ReportPreviewDialog::PageCount() const {
    return FReport.PageCount();
}

// Defined here, where LabelReport is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
ReportPreviewDialog::~ReportPreviewDialog() = default;

const LabelReport& ReportPreviewDialog::Shown() const {
    return FPrinterPages ? *FPrinterPages : FReport;
}

// Clears the old choice first and sets the name only after the layout has succeeded, so a queue
// that fails to open or to lay out the report leaves no printer chosen.
void ReportPreviewDialog::ChoosePrinter(const QString& queue) {
    FPrinterPages.reset();
    FPrinterName.clear();
    FPrinterFeedMm = 0;
    if (!queue.isEmpty()) {
        try {
            const LabelQueue printer(queue);
            FPrinterPages =
                std::make_unique<LabelReport>(printer.LayOut(FReport, FontMetricsMeasurer()));
            FPrinterName = queue;
            // The tape of the first page stands for the whole report, and this one feed length is
            // added to each page in the status line.
            FPrinterFeedMm =
                PageCount() > 0 ? printer.BlankFeedMm(FReport.Page(0).Content.Tape) : 0;
        } catch (const LayerError& error) {
            FRunner.ShowMessage(this, QString::fromStdString(error.what()));
        }
    }
    // Setting the index below would otherwise signal a change and call ChoosePrinter again from
    // within itself.
    const QSignalBlocker blocker(FPrinterChoice);
    int index = FPrinterName.isEmpty() ? 0 : FPrinterChoice->findText(FPrinterName);
    // The list is filled once, when the toolbar is built, so a queue picked later in the print
    // dialog may not be in it and is added here.
    if (index < 0) {
        FPrinterChoice->addItem(FPrinterName);
        index = FPrinterChoice->count() - 1;
    }
    FPrinterChoice->setCurrentIndex(index);
    Refresh();
}

void ReportPreviewDialog::ShowPage(int index) {
    // Callers may pass an index off either end: Previous on the first page asks for -1 and stays
    // at 0. The inner max keeps the upper bound from falling below the lower one when the report
    // is empty.
    FCurrentPage = std::clamp(index, 0, std::max(0, PageCount() - 1));
    Refresh();
}

void ReportPreviewDialog::SetZoom(double zoom) {
    FZoom = std::clamp(zoom, kSmallestZoom, kLargestZoom);
    Refresh();
}

void ReportPreviewDialog::ZoomIn() {
    // Takes the first step above the current zoom: 1.2 goes to 1.5, and so does 1.0. The small
    // addition keeps a zoom a rounding error below a step from landing on that same step.
    const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), FZoom + 1e-9);
    SetZoom(next != kZoomSteps.end() ? *next : kLargestZoom);
}

void ReportPreviewDialog::ZoomOut() {
    // Finds the first step not below the current zoom and takes the one before it: from 1.2 it
    // finds 1.5 and gives 1.0, and from 16.0 it gives 12.0.
    const auto next = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), FZoom - 1e-9);
    SetZoom(next != kZoomSteps.begin() ? *(next - 1) : kSmallestZoom);
}

// The size for an empty report is 1 by 1 rather than 0, because FitWidth and WholePage divide by
// it.
QSizeF ReportPreviewDialog::PaperSize() const {
    return PageCount() > 0 ? PaperSizeInPixels(Shown().Page(FCurrentPage)) : QSizeF(1, 1);
}

// The room a page can fill: the viewport as it is without scroll bars, less the surround on both
// sides and the width of a vertical scroll bar, so a bar that appears does not cover the page. At
// least 1 each way, which keeps the zoom above zero in a tiny window.
QSizeF ReportPreviewDialog::ViewSize() const {
    const QSize viewport = FScrollArea->maximumViewportSize();
    const int frame =
        2 * LabelPageView::kSurround + FScrollArea->verticalScrollBar()->sizeHint().width();
    return QSizeF(std::max(1, viewport.width() - frame), std::max(1, viewport.height() - frame));
}

void ReportPreviewDialog::FitWidth() {
    SetZoom(ViewSize().width() / PaperSize().width());
}

void ReportPreviewDialog::WholePage() {
    // The smaller ratio lets both sides fit: a view of 900 by 600 and a paper of 300 by 100 give 3
    // and 6, so the zoom is 3.
    SetZoom(std::min(ViewSize().width() / PaperSize().width(),
                     ViewSize().height() / PaperSize().height()));
}

// Every change to the page, zoom, printer or sent jobs has to end here to become visible. It also
// rewrites the status line, replacing the message ExportPdf leaves there.
void ReportPreviewDialog::Refresh() {
    FPageView->SetPage(PageCount() > 0 ? &Shown().Page(FCurrentPage) : nullptr, FZoom);
    // Keeps setValue from calling ShowPage, which would refresh a second time.
    const QSignalBlocker blocker(FPageNumber);
    FPageNumber->setValue(FCurrentPage + 1);
    FZoomText->setText(QStringLiteral("%1 %").arg(qRound(FZoom * 100)));
    FStatusText->setText(StatusText());
}

QString ReportPreviewDialog::StatusText() const {
    if (PageCount() == 0) {
        return QString();
    }
    // Adds the driver's blank feed once per label: 40 labels of 60 mm with a feed of 10 mm take
    // 2800 mm. Without a chosen printer the feed is 0.
    double tape = 0;
    for (int page = 0; page < PageCount(); ++page) {
        tape += Shown().Page(page).PaperWidth + FPrinterFeedMm;
    }
    // The numbers take the user's form, as the grid's and the options dialog's do.
    QString text =
        QStringLiteral("Label %1 of %2 · %3 mm · %4 mm of tape")
            .arg(FCurrentPage + 1)
            .arg(PageCount())
            .arg(ShownNumber(locale(), Shown().Page(FCurrentPage).PaperWidth + FPrinterFeedMm, 1),
                 ShownNumber(locale(), std::round(tape), 0));
    if (FPrinterPages) {
        text += QStringLiteral(" on ") + FPrinterName;
    }
    if (!FSentText.isEmpty()) {
        text += QStringLiteral(" · ") + FSentText;
    }
    const LabelPage& page = Shown().Page(FCurrentPage);
    const QString lost = LostCharacters(page);
    // No barcode together with lost characters means nothing in the text could be encoded; no
    // barcode and nothing lost means there was no text. A barcode with lost characters was printed
    // from the rest.
    if (page.Barcodes.empty() && !lost.isEmpty()) {
        text += QStringLiteral(" · no barcode: Code 39 cannot encode \"%1\"").arg(lost);
    } else if (page.Barcodes.empty()) {
        text += QStringLiteral(" · no barcode: the serial number is empty");
    } else if (!lost.isEmpty()) {
        text += QStringLiteral(" · the barcode leaves out \"%1\"").arg(lost);
    }
    return text;
}

bool ReportPreviewDialog::PrintAnyway(const LabelQueue& queue) {
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Printer paused"),
                         QString::fromStdString(queue.Condition()) +
                             QStringLiteral(".\nThe labels wait in the queue until it is resumed."),
                         QMessageBox::NoButton, this);
    QPushButton* printAnyway =
        question.addButton(QStringLiteral("Print anyway"), QMessageBox::AcceptRole);
    printAnyway->setObjectName(QStringLiteral("btn_PrintAnyway"));
    QPushButton* cancel = question.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    // Pressing Enter must not send labels to a paused printer. Any way out other than the Print
    // anyway button counts as a no.
    question.setDefaultButton(cancel);
    FRunner.RunModal(question);
    return question.clickedButton() == printAnyway;
}

// Runs through the checks that need no printer choice, then the dialog, then the checks on the
// chosen queue, and sends only after all of them. Each early return leaves the jobs and text of
// the previous print in place.
void ReportPreviewDialog::Print() {
    if (PageCount() == 0) {
        return;
    }
    // Checked before the printer list, so a service that cannot be reached is reported as such and
    // not as a missing printer.
    try {
        CheckPrintService();
    } catch (const LayerError& error) {
        FRunner.ShowMessage(this, QString::fromStdString(error.what()));
        return;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        FRunner.ShowMessage(
            this, QStringLiteral(
                      "No printer is set up. Use Export to PDF to keep the labels as a file."));
        return;
    }
    const QStringList losing = LabelsLosingCharacters(FReport);
    // This is a notice only; printing goes on once it is closed.
    if (!losing.isEmpty()) {
        FRunner.ShowMessage(this, QStringLiteral("These barcodes leave out characters that Code 39 "
                                                 "cannot encode:\n") +
                                      losing.join(QLatin1Char('\n')));
    }
    QPrinter printer(QPrinter::HighResolution);
    // Starts the dialog on the printer the preview shows. The user may still pick another, so the
    // code below reads the name back from the printer object.
    if (!FPrinterName.isEmpty()) {
        printer.setPrinterName(FPrinterName);
    }
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount());
    if (FRunner.RunModal(dialog) != QDialog::Accepted) {
        return;
    }
    // "Print to File" chosen in the dialog writes the pages as they are.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (!PrintLabelReport(FReport, printer)) {
            FRunner.ShowMessage(this, QStringLiteral("The labels could not be printed"));
        }
        return;
    }
    const LabelPrintChoice choice = PrintDialogChoice(printer);
    try {
        const LabelQueue queue(printer.printerName());
        // Refusal ends the print, whereas a pause only asks, so refusal is tested first.
        if (queue.RefusesJobs()) {
            FRunner.ShowMessage(this, QString::fromStdString(queue.Condition()));
            return;
        }
        if (queue.Paused() && !PrintAnyway(queue)) {
            return;
        }
        // Lays the report out afresh for this queue instead of using the pages shown, which may
        // belong to another printer or to none.
        const QueuedLabels queued =
            queue.Send(queue.LayOut(FReport, FontMetricsMeasurer()), choice);
        // These fields replace those of an earlier print, so Cancel Printing reaches only the
        // latest jobs. They must be set before WatchJobs, which reads the queue and the job
        // numbers.
        FSentText = SentLabelsText(queued.Labels, queue.Name(), queued.Jobs);
        FSentQueue = queue.Name();
        FSentJobs = queued.Jobs;
        WatchJobs();
        // From now on the pages show as that printer prints them.
        if (queue.Name() != FPrinterName) {
            ChoosePrinter(queue.Name());
        }
        // Puts the sent text in the status line also when the printer was already chosen and
        // ChoosePrinter did not run.
        Refresh();
        if (!queued.LeftOut.isEmpty()) {
            FRunner.ShowMessage(this, QStringLiteral("These labels are longer than the printer "
                                                     "takes and were left out:\n") +
                                          queued.LeftOut.join(QLatin1Char('\n')));
        }
    } catch (const LayerError& error) {
        FRunner.ShowMessage(this, QString::fromStdString(error.what()));
    }
}

// Called directly after sending or cancelling and then by the timer every two seconds. An empty
// job list counts as finished without asking the queue, and the timer stops itself as soon as
// nothing is left.
void ReportPreviewDialog::WatchJobs() {
    const bool unfinished = !FSentJobs.empty() && !UnfinishedJobs(FSentQueue, FSentJobs).empty();
    FCancelPrinting->setEnabled(unfinished);
    if (unfinished) {
        FJobWatch->start();
    } else {
        FJobWatch->stop();
    }
}

void ReportPreviewDialog::CancelPrinting() {
    const int cancelled = CancelUnfinishedJobs(FSentQueue, FSentJobs);
    // Added to the sent text rather than written to the label, so it survives the following
    // refreshes until the next print.
    FSentText += QStringLiteral(" · %1 %2 cancelled")
                     .arg(cancelled)
                     .arg(cancelled == 1 ? QStringLiteral("job") : QStringLiteral("jobs"));
    // With the list empty, WatchJobs disables the action and stops the timer.
    FSentJobs.clear();
    WatchJobs();
    Refresh();
}

// Writes the report's own pages, not those laid out for the chosen printer. An empty file name
// means the user cancelled, and nothing is written.
void ReportPreviewDialog::ExportPdf() {
    const QString fileName = FRunner.ChooseSaveFileName(this, FileKind::Pdf);
    if (!fileName.isEmpty()) {
        ExportLabelReportPdf(FReport, fileName.toStdString());
        FStatusText->setText(
            QStringLiteral("%1 %2 written to %3")
                .arg(locale().toString(PageCount()),
                     PageCount() == 1 ? QStringLiteral("label") : QStringLiteral("labels"),
                     QFileInfo(fileName).fileName()));
    }
}

// The dialog lives on the stack for the modal run, so the report and the runner need to last only
// as long as this call.
int ShowReport(const LabelReport& report, DialogRunner& runner, QWidget* parent) {
    ReportPreviewDialog preview(report, runner, parent);
    return runner.RunModal(preview);
}
