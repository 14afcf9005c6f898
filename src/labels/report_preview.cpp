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
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array kZoomSteps = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0};
constexpr double kSmallestZoom = 0.1;
constexpr double kLargestZoom = 16.0;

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
    BuildToolBar();
    FPageView = new LabelPageView;
    FScrollArea = new QScrollArea;
    FScrollArea->setBackgroundRole(QPalette::Dark);
    FScrollArea->setAlignment(Qt::AlignCenter);
    FScrollArea->setWidget(FPageView);
    layout->addWidget(FScrollArea);
    FStatusText = new QLabel(this);
    FStatusText->setObjectName(QStringLiteral("lbl_Status"));
    FStatusText->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(FStatusText);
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
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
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
    toolBar->addSeparator();
    addAction(toolBar, "act_FirstPage", QStringLiteral("First"),
              QKeySequence::MoveToStartOfDocument, [this] { ShowPage(0); });
    addAction(toolBar, "act_PriorPage", QStringLiteral("Previous"),
              QKeySequence::MoveToPreviousPage, [this] { ShowPage(FCurrentPage - 1); });
    FPageNumber = new QSpinBox(toolBar);
    FPageNumber->setObjectName(QStringLiteral("edt_PageNumber"));
    FPageNumber->setRange(1, std::max(1, PageCount()));
    FPageNumber->setSuffix(QStringLiteral(" / %1").arg(PageCount()));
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

int ReportPreviewDialog::PageCount() const {
    return FReport.PageCount();
}

void ReportPreviewDialog::ShowPage(int index) {
    FCurrentPage = std::clamp(index, 0, std::max(0, PageCount() - 1));
    Refresh();
}

void ReportPreviewDialog::SetZoom(double zoom) {
    FZoom = std::clamp(zoom, kSmallestZoom, kLargestZoom);
    Refresh();
}

void ReportPreviewDialog::ZoomIn() {
    const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), FZoom + 1e-9);
    SetZoom(next != kZoomSteps.end() ? *next : kLargestZoom);
}

void ReportPreviewDialog::ZoomOut() {
    const auto next = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), FZoom - 1e-9);
    SetZoom(next != kZoomSteps.begin() ? *(next - 1) : kSmallestZoom);
}

QSizeF ReportPreviewDialog::PaperSize() const {
    return PageCount() > 0 ? PaperSizeInPixels(FReport.Page(FCurrentPage)) : QSizeF(1, 1);
}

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
    SetZoom(std::min(ViewSize().width() / PaperSize().width(),
                     ViewSize().height() / PaperSize().height()));
}

void ReportPreviewDialog::Refresh() {
    FPageView->SetPage(PageCount() > 0 ? &FReport.Page(FCurrentPage) : nullptr, FZoom);
    const QSignalBlocker blocker(FPageNumber);
    FPageNumber->setValue(FCurrentPage + 1);
    FZoomText->setText(QStringLiteral("%1 %").arg(qRound(FZoom * 100)));
    FStatusText->setText(StatusText());
}

QString ReportPreviewDialog::StatusText() const {
    if (PageCount() == 0) {
        return QString();
    }
    double tape = 0;
    for (int page = 0; page < PageCount(); ++page) {
        tape += FReport.Page(page).PaperWidth;
    }
    // The numbers take the user's form, as the grid's and the options dialog's do.
    QString text = QStringLiteral("Label %1 of %2 · %3 mm · %4 mm of tape")
                       .arg(FCurrentPage + 1)
                       .arg(PageCount())
                       .arg(ShownNumber(locale(), FReport.Page(FCurrentPage).PaperWidth, 1),
                            ShownNumber(locale(), std::round(tape), 0));
    for (const LabelBarcode& barcode : FReport.Page(FCurrentPage).Barcodes) {
        if (!barcode.Symbol().Lost.isEmpty()) {
            text += QStringLiteral(" · the barcode leaves out \"%1\"").arg(barcode.Symbol().Lost);
        }
    }
    return text;
}

void ReportPreviewDialog::Print() {
    if (PageCount() == 0) {
        return;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        FRunner.ShowMessage(
            this, QStringLiteral(
                      "No printer is set up. Use Export to PDF to keep the labels as a file."));
        return;
    }
    const QStringList losing = LabelsLosingCharacters(FReport);
    if (!losing.isEmpty()) {
        FRunner.ShowMessage(this, QStringLiteral("These barcodes leave out characters that Code 39 "
                                                 "cannot encode:\n") +
                                      losing.join(QLatin1Char('\n')));
    }
    QPrinter printer(QPrinter::HighResolution);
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
    LabelPrintChoice choice;
    choice.Copies = printer.copyCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        choice.First = printer.fromPage() - 1;
        choice.Last = printer.toPage() - 1;
    }
    try {
        const QueuedLabels queued =
            PrintLabelsOnQueue(FReport, printer.printerName(), choice, FontMetricsMeasurer());
        if (!queued.LeftOut.isEmpty()) {
            FRunner.ShowMessage(this, QStringLiteral("These labels are longer than the printer "
                                                     "takes and were left out:\n") +
                                          queued.LeftOut.join(QLatin1Char('\n')));
        }
    } catch (const LayerError& error) {
        FRunner.ShowMessage(this, QString::fromStdString(error.what()));
    }
}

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

int ShowReport(const LabelReport& report, DialogRunner& runner, QWidget* parent) {
    ReportPreviewDialog preview(report, runner, parent);
    return runner.RunModal(preview);
}
