#include "labels/label_print_jobs.h"

#include "common/layer_error.h"
#include "labels/add_label_page.h"
#include "labels/page_renderer.h"
#include "labels/pdf_export.h"
#include "labels/queue_ppd.h"

#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <memory>
#include <utility>

namespace {

constexpr int kConnectMilliseconds = 30000;

struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPointer = std::unique_ptr<cups_dest_t, DestDeleter>;

std::string LastCupsError() {
    return cupsLastErrorString() != nullptr ? cupsLastErrorString() : "unknown error";
}

// Looks the queue up; a server that does not answer is told apart from a queue it does not have.
DestPointer FindQueue(const QString& queue) {
    const char* server = cupsServer();
    http_t* http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectMilliseconds, nullptr);
    if (http == nullptr) {
        throw LayerError("The print server cannot be reached at " + std::string(server) + ": " +
                         (errno != 0 ? std::strerror(errno) : "it does not answer"));
    }
    httpClose(http);
    DestPointer dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr));
    if (!dest) {
        throw LayerError("There is no printer queue " + Quoted(queue.toStdString()));
    }
    return dest;
}

// The queue's PPD as the server hands it out; empty when it has none.
QByteArray QueuePpd(const cups_dest_t& dest) {
    QTemporaryFile file;
    if (!file.open()) {
        return {};
    }
    const QByteArray resource =
        "/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(dest.name)) + ".ppd";
    if (cupsGetFd(CUPS_HTTP_DEFAULT, resource.constData(), file.handle()) != HTTP_STATUS_OK) {
        return {};
    }
    file.seek(0);
    return file.readAll();
}

// One label as a PDF document of one page, made as every label PDF is.
QByteArray LabelPdf(const LabelReport& report, int index) {
    try {
        return LabelPagesPdf(
            [page = &report.Page(index)]() mutable { return std::exchange(page, nullptr); });
    } catch (const LayerError&) {
        throw LayerError("Label " + std::to_string(index + 1) + " could not be written as PDF");
    }
}

// The paper of a page in whole points, as its PDF page has it: "Custom.34x200pt" is 12 mm tape
// and a label of 200 points.
QByteArray CustomMedia(const LabelPage& page) {
    const QSize points = PaperLayout(page).pageSize().sizePoints();
    return "Custom." + QByteArray::number(points.width()) + "x" +
           QByteArray::number(points.height()) + "pt";
}

int SendLabel(const cups_dest_t& dest, const LabelReport& report, int index, int copies) {
    const LabelPage& page = report.Page(index);
    const QByteArray document = LabelPdf(report, index);
    const QByteArray title =
        QStringLiteral("Label %1 %2").arg(index + 1).arg(page.Content.SerialNo).trimmed().toUtf8();
    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption("media", CustomMedia(page).constData(), count, &options);
    count = cupsAddOption("copies", QByteArray::number(std::max(1, copies)).constData(), count,
                          &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest.name, title.constData(), count, options);
    cupsFreeOptions(count, options);
    const auto refused = [&] {
        return LayerError("The printer queue " + Quoted(dest.name) + " refused label " +
                          std::to_string(index + 1) + ": " + LastCupsError());
    };
    if (job == 0) {
        throw refused();
    }
    const bool sent =
        cupsStartDocument(CUPS_HTTP_DEFAULT, dest.name, job, title.constData(), CUPS_FORMAT_PDF,
                          1) == HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.constData(),
                             static_cast<std::size_t>(document.size())) == HTTP_STATUS_CONTINUE;
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, dest.name) != IPP_STATUS_OK || !sent) {
        const LayerError error = refused();
        // A job left without its document would wait in the queue for good.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest.name, job, 0);
        throw error;
    }
    return job;
}

} // namespace

std::vector<int> PrintLabelsOnQueue(const LabelReport& report, const QString& queue,
                                    const LabelPrintChoice& choice, const TextMeasurer& measurer) {
    const DestPointer dest = FindQueue(queue);
    const QByteArray ppd = QueuePpd(*dest);
    const LabelReport laidOut =
        LayOutForPrinter(report, DotGrid(PpdResolution(ppd).Along, PpdPageLengths(ppd)), measurer);
    const int last =
        choice.Last < 0 ? laidOut.PageCount() - 1 : std::min(choice.Last, laidOut.PageCount() - 1);
    std::vector<int> jobs;
    for (int index = std::max(0, choice.First); index <= last; ++index) {
        jobs.push_back(SendLabel(*dest, laidOut, index, choice.Copies));
    }
    return jobs;
}
