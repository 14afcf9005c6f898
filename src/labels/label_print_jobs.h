#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class LabelReport;
class TextMeasurer;

// What the print dialog, or stock-cli, chose: the copies of each label and the labels from
// `First` to `Last` (indexes, both included; a `Last` of -1 is the last label).
struct LabelPrintChoice {
    int Copies = 1;
    int First = 0;
    int Last = -1;
};

// The resolution a queue's PPD names: its default resolution, or else the one its Foomatic
// driver renders at (as the tape printers' PPDs give it); 0 when it names none.
int PpdDotsPerInch(const QByteArray& ppd);

// The lengths in points of the page sizes a PPD names (its PaperDimension entries).
std::vector<double> PpdPageLengths(const QByteArray& ppd);

// The longest label a PPD lets a job ask for, in millimetres: the smaller of its largest custom
// page height and its MaxMediaHeight; none when it names neither.
std::optional<double> PpdLongestLabelMm(const QByteArray& ppd);

// What was sent to a queue: the IDs of the jobs the server accepted, one per label, and the
// labels left out as longer than the printer or a PDF page takes, as LabelTooLong names them.
struct QueuedLabels {
    std::vector<int> Jobs;
    QStringList LeftOut;
};

// Sends each chosen label to the CUPS queue as a print job of its own, on custom paper of the
// label's own length, laid out again for the queue's resolution so that every bar falls on
// whole printer dots, and clear of the page lengths its PPD names. A label longer than the
// printer's longest label or a PDF page is left out, the others are sent. Throws LayerError with
// one line that says what went wrong: the server cannot be reached, there is no such queue, or the
// server refused a job (the labels before it are printed).
QueuedLabels PrintLabelsOnQueue(const LabelReport& report, const QString& queue,
                                const LabelPrintChoice& choice, const TextMeasurer& measurer);
