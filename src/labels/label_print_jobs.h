#pragma once

#include <QByteArray>
#include <QString>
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

// Sends each chosen label to the CUPS queue as a print job of its own, on custom paper of the
// label's own length, laid out again for the queue's resolution so that every bar falls on
// whole printer dots, and clear of the page lengths its PPD names. Returns the IDs of the jobs the
// server accepted, one per label. Throws LayerError with one line that says what went wrong: the
// server cannot be reached, there is no such queue, or the server refused a job (the labels before
// it are printed).
std::vector<int> PrintLabelsOnQueue(const LabelReport& report, const QString& queue,
                                    const LabelPrintChoice& choice, const TextMeasurer& measurer);
