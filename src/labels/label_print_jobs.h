#pragma once

#include "labels/dot_grid.h"
#include "labels/label_content.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class LabelReport;
class TextMeasurer;
struct cups_dest_s;

// What the print dialog, or stock-cli, chose: the copies of each label, whether the copies come
// out as whole sets (A B C, A B C) rather than each label's copies together (A A B B C C), and
// the labels from `First` to `Last` (indexes, both included; a `Last` of -1 is the last label).
struct LabelPrintChoice {
    int Copies = 1;
    bool Collate = false;
    int First = 0;
    int Last = -1;

    // The index of the last label chosen of a report of `labels` labels.
    int LastOf(int labels) const { return Last < 0 ? labels - 1 : std::min(Last, labels - 1); }
};

// Makes sure the print service answers. Throws LayerError with one line that names its address
// (a socket's path, or host and port) and the system's reason.
void CheckPrintService();

// A CUPS queue that labels go to, with what it says about itself: whether it takes jobs, and
// its PPD, which gives the dot grid the labels are laid out for.
// What was sent to a queue: the IDs of the jobs the server accepted, in the order sent, the
// labels they print (copies counted), and the labels left out as longer than the printer or a
// PDF page takes, as LabelTooLong names them.
struct QueuedLabels {
    std::vector<int> Jobs;
    int Labels = 0;
    QStringList LeftOut;
};

class LabelQueue {
public:
    // Finds the queue. Throws LayerError when the print service cannot be reached or has no
    // such queue.
    explicit LabelQueue(const QString& name);
    ~LabelQueue();
    LabelQueue(const LabelQueue&) = delete;
    LabelQueue& operator=(const LabelQueue&) = delete;

    const QString& Name() const { return FName; }
    // A paused queue keeps the jobs it is sent until it is resumed; one that refuses jobs takes
    // none.
    bool Paused() const { return FPaused; }
    bool RefusesJobs() const { return FRefusesJobs; }
    // "The printer queue "PT-P700" is paused: paper out", with the reason the queue gives when it
    // gives one; empty when it is ready.
    std::string Condition() const;
    const QByteArray& Ppd() const { return FPpd; }
    // The dot grid along the tape, the page lengths the driver names, and the band across a
    // tape that the head prints.
    DotGrid Grid(LabelTape tape) const;
    // The blank tape the driver feeds around each label on that tape, in millimetres: a label
    // comes out this much longer than its page.
    double BlankFeedMm(LabelTape tape) const;
    // The labels laid out again for this queue, as they will print.
    LabelReport LayOut(const LabelReport& report, const TextMeasurer& measurer) const;
    // Why the queue cannot print labels laid out for it as they are: its driver offers no
    // custom page size, its head prints too narrow a band, or it cannot print the ends of a
    // page. Empty when it can. A label longer than the queue takes is left out by Send.
    std::string Unfit(const LabelReport& laidOut) const;
    // Sends each chosen label of a report laid out for this queue as a print job of its own, on
    // custom paper of the label's own length; a label longer than the printer or a PDF page
    // takes is left out and named, the others are sent. Throws LayerError with one line that says
    // what went wrong: the queue refuses jobs or cannot print the labels (Unfit), or the server
    // refused one (the labels before it are printed).
    QueuedLabels Send(const LabelReport& laidOut, const LabelPrintChoice& choice) const;

private:
    QString FName;
    cups_dest_s* FDest = nullptr;
    QByteArray FPpd;
    bool FPaused = false;
    bool FRefusesJobs = false;
    QString FReason;
};

// "40 labels sent to PT-P700, jobs 112–151": how many labels the jobs print, the queue, and the
// jobs, runs of consecutive IDs joined by a dash.
QString SentLabelsText(int labels, const QString& queue, const std::vector<int>& jobs);

// The jobs among `jobs` that the queue has not printed yet: pending, held or printing.
std::vector<int> UnfinishedJobs(const QString& queue, const std::vector<int>& jobs);

// Cancels the jobs among `jobs` that the queue has not printed yet; returns how many.
int CancelUnfinishedJobs(const QString& queue, const std::vector<int>& jobs);
