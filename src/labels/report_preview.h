#pragma once

#include <QDialog>
#include <memory>
#include <vector>

class DialogRunner;
class LabelQueue;
class QAction;
class QComboBox;
class QTimer;
class LabelReport;
class QLabel;
class QScrollArea;
class QSpinBox;
class LabelPageView;

// The preview of the label report: one page at a time with page navigation and zoom, from
// which the labels are printed or written to a PDF file. It opens maximized at 100 %.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(const LabelReport& report, DialogRunner& runner, QWidget* parent);
    ~ReportPreviewDialog() override;

    int PageCount() const;
    // The index of the page shown, from 0.
    int CurrentPage() const { return FCurrentPage; }
    double Zoom() const { return FZoom; }

    void ShowPage(int index);
    // Shows the pages as that queue will print them, on its dot grid at the length it gives
    // them (the blank tape its driver feeds around each label included in the status line); an
    // empty name shows them as a PDF file has them. A queue that cannot be found is named in a
    // message and leaves none chosen.
    void ChoosePrinter(const QString& queue);
    const QString& PrinterName() const { return FPrinterName; }
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    // The zoom at which the page fills the width, or the whole view, of the window.
    void FitWidth();
    void WholePage();
    // Asks for the printer, the copies and the labels through the print dialog and sends each
    // label to the printer as a job of its own, on paper of its own length and on the printer's
    // dot grid. Says so when the print service cannot be reached or no printer is set up, and
    // names the labels whose barcodes leave characters out before the dialog opens. A queue
    // that refuses jobs is named with its reason; for a paused one the user chooses between
    // Print anyway and Cancel. The status line then names the queue and the jobs sent.
    void Print();
    // "Label 3 of 40 · 71.6 mm · 2,864 mm of tape": the page shown, its length and the tape
    // the whole report takes, the printer they are shown for, then the jobs last sent ("40 labels
    // sent to PT-P700, jobs 112–151").
    QString StatusText() const;
    // Cancels every job of the last Print that has not printed yet; offered while there are any.
    void CancelPrinting();
    // Asks for a file name and writes the labels there as a PDF document.
    void ExportPdf();

private:
    void BuildToolBar();
    bool PrintAnyway(const LabelQueue& queue);
    void WatchJobs();
    void Refresh();
    QSizeF PaperSize() const;
    // The pages shown: laid out for the chosen printer, or as the report has them.
    const LabelReport& Shown() const;
    QSizeF ViewSize() const;

    const LabelReport& FReport;
    DialogRunner& FRunner;
    int FCurrentPage = 0;
    double FZoom = 1;
    QScrollArea* FScrollArea = nullptr;
    LabelPageView* FPageView = nullptr;
    QSpinBox* FPageNumber = nullptr;
    QLabel* FZoomText = nullptr;
    QLabel* FStatusText = nullptr;
    QString FSentText;
    QString FSentQueue;
    std::vector<int> FSentJobs;
    QAction* FCancelPrinting = nullptr;
    QTimer* FJobWatch = nullptr;
    QComboBox* FPrinterChoice = nullptr;
    QString FPrinterName;
    // The blank tape the chosen printer's driver feeds around each label, counted in its length.
    double FPrinterFeedMm = 0;
    std::unique_ptr<LabelReport> FPrinterPages;
};

// Opens the preview of the report modally through the runner and returns when it is closed.
int ShowReport(const LabelReport& report, DialogRunner& runner, QWidget* parent);
