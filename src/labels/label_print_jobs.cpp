#include "labels/label_print_jobs.h"

#include "common/layer_error.h"
#include "labels/add_label_page.h"
#include "labels/label_limits.h"
#include "labels/page_renderer.h"
#include "labels/page_units.h"
#include "labels/pdf_export.h"
#include "labels/queue_ppd.h"

#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kConnectMilliseconds = 30000;

std::string LastCupsError() {
    return cupsLastErrorString() != nullptr ? cupsLastErrorString() : "unknown error";
}

// The print service's address as the user would give it: a socket's path, or host and port.
std::string ServiceAddress() {
    const std::string server = cupsServer();
    return server.rfind('/', 0) == 0 ? server : server + ":" + std::to_string(ippPort());
}

// Connects to one address of the service; empty when it answers, else the system's reason.
std::string ConnectFailure(const http_addr_t& address) {
    const int socketFd =
        socket(httpAddrFamily(const_cast<http_addr_t*>(&address)), SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) {
        return std::strerror(errno);
    }
    fcntl(socketFd, F_SETFL, fcntl(socketFd, F_GETFL) | O_NONBLOCK);
    int error = 0;
    if (connect(socketFd, &address.addr,
                static_cast<socklen_t>(httpAddrLength(const_cast<http_addr_t*>(&address)))) != 0) {
        error = errno;
    }
    if (error == EINPROGRESS) {
        pollfd wait{socketFd, POLLOUT, 0};
        if (poll(&wait, 1, kConnectMilliseconds) <= 0) {
            close(socketFd);
            return "it does not answer";
        }
        socklen_t length = sizeof(error);
        getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    close(socketFd);
    return error == 0 ? std::string() : std::strerror(error);
}

} // namespace

void CheckPrintService() {
    const std::string port = std::to_string(ippPort());
    http_addrlist_t* addresses = httpAddrGetList(cupsServer(), AF_UNSPEC, port.c_str());
    const auto unreachable = [](const std::string& reason) {
        return LayerError("The print service cannot be reached at " + ServiceAddress() + ": " +
                          reason);
    };
    if (addresses == nullptr) {
        throw unreachable("the name is not known");
    }
    std::string reason;
    for (const http_addrlist_t* address = addresses; address != nullptr; address = address->next) {
        reason = ConnectFailure(address->addr);
        if (reason.empty()) {
            break;
        }
    }
    httpAddrFreeList(addresses);
    if (!reason.empty()) {
        throw unreachable(reason);
    }
}

namespace {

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

// The narrowest band across the tape a label's texts and bars still fit, in millimetres: less
// than the 7 mm of 9 mm tape leaves the texts too small to read.
constexpr double kNarrowestBandMm = 7;

// A band computed from points carries rounding noise; this much below a whole point is on it.
constexpr double kOnWholePoint = 1e-6;

// The width of a tape in whole points, as a label's PDF page has it.
double TapePoints(LabelTape tape) {
    LabelPage page;
    page.Orientation = LabelOrientation::Landscape;
    page.PaperHeight = TapeInfo(tape).WidthMm;
    page.PaperWidth = 100; // any length: only the width across is read
    return PaperLayout(page).pageSize().sizePoints().width();
}

std::string OneDecimal(double number) {
    return QString::number(number, 'f', 1).toStdString();
}

// The reason the queue gives for its state, as "cupsdisable -r" sets it; the list of
// destinations leaves it out, so it is asked for.
QString StateMessage(const cups_dest_t& dest) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                     "/printers/%s", dest.name);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_attribute_t* message =
        response != nullptr ? ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT)
                            : nullptr;
    const QString text = message != nullptr
                             ? QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed()
                             : QString();
    ippDelete(response);
    return text;
}

QString DestOption(const cups_dest_t& dest, const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value != nullptr ? QString::fromUtf8(value) : QString();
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

// The paper of a page in whole points, as its PDF page has it: "Custom.34x200" is 12 mm tape
// and a label of 200 points.
QByteArray CustomSize(const LabelPage& page) {
    const QSize points = PaperLayout(page).pageSize().sizePoints();
    return "Custom." + QByteArray::number(points.width()) + "x" +
           QByteArray::number(points.height());
}

int SendLabel(const cups_dest_t& dest, const LabelReport& report, int index, int copies) {
    const LabelPage& page = report.Page(index);
    const QByteArray document = LabelPdf(report, index);
    const QByteArray title =
        QStringLiteral("Label %1 %2").arg(index + 1).arg(page.Content.SerialNo).trimmed().toUtf8();
    cups_option_t* options = nullptr;
    int count = 0;
    // The paper goes as "media" and as the PPD's own PageSize: the scheduler would make the
    // PageSize from the media by way of hundredths of a millimetre, cutting each side down to
    // whole points below (Custom.23x474pt became Custom.22x473), which the raster drivers print.
    const QByteArray size = CustomSize(page);
    count = cupsAddOption("media", (size + "pt").constData(), count, &options);
    count = cupsAddOption("PageSize", size.constData(), count, &options);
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

LabelQueue::LabelQueue(const QString& name) : FName(name) {
    CheckPrintService();
    FDest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (FDest == nullptr) {
        throw LayerError("There is no printer queue " + Quoted(name.toStdString()));
    }
    FPaused = DestOption(*FDest, "printer-state").toInt() == IPP_PSTATE_STOPPED;
    FRefusesJobs = DestOption(*FDest, "printer-is-accepting-jobs") == QLatin1String("false");
    FReason = StateMessage(*FDest);
    FPpd = QueuePpd(*FDest);
}

LabelQueue::~LabelQueue() {
    cupsFreeDests(1, FDest);
}

std::string LabelQueue::Condition() const {
    if (!FPaused && !FRefusesJobs) {
        return {};
    }
    std::string condition = "The printer queue " + Quoted(FName.toStdString()) +
                            (FRefusesJobs ? " refuses jobs" : " is paused");
    if (!FReason.isEmpty()) {
        condition += ": " + FReason.toStdString();
    }
    return condition;
}

DotGrid LabelQueue::Grid(LabelTape tape) const {
    const PrintResolution resolution = PpdResolution(FPpd);
    // The page across the band is whole points, as its PDF page is.
    const double band = PpdPrintedBandMm(FPpd, TapePoints(tape), resolution.Across);
    return DotGrid(resolution.Along, PpdPageLengths(FPpd))
        .WithBand(std::floor(band / kMmPerPoint + kOnWholePoint) * kMmPerPoint);
}

LabelReport LabelQueue::LayOut(const LabelReport& report, const TextMeasurer& measurer) const {
    if (report.PageCount() == 0) {
        return {};
    }
    return LayOutForPrinter(report, Grid(report.Page(0).Content.Tape), measurer);
}

double LabelQueue::BlankFeedMm(LabelTape tape) const {
    return PpdBlankFeedMm(FPpd, TapePoints(tape));
}

std::string LabelQueue::Unfit(const LabelReport& laidOut) const {
    if (laidOut.PageCount() == 0) {
        return {};
    }
    const std::string queue = "The printer queue " + Quoted(FName.toStdString());
    const PpdCustomSizes custom = PpdCustomPageSizes(FPpd);
    if (!custom.Offered) {
        return queue + " cannot print a label at its own length: its driver offers no custom "
                       "page size, so each label would print on a page the driver names";
    }
    const LabelTape tape = laidOut.Page(0).Content.Tape;
    const double band = PpdPrintedBandMm(FPpd, TapePoints(tape), PpdResolution(FPpd).Across);
    if (band > 0 && band < kNarrowestBandMm) {
        return queue + " prints a band of only " + OneDecimal(band) +
               " mm across the tape, too narrow for the texts and bars of a label";
    }
    const double feedMargin = PpdFeedMarginMm(FPpd);
    if (feedMargin > 0) {
        return queue + " cannot print the first and last " + OneDecimal(feedMargin) +
               " mm of a page, so every label would lose its ends";
    }
    return {};
}

QueuedLabels LabelQueue::Send(const LabelReport& laidOut, const LabelPrintChoice& choice) const {
    if (FRefusesJobs) {
        throw LayerError(Condition());
    }
    if (const std::string unfit = Unfit(laidOut); !unfit.empty()) {
        throw LayerError(unfit);
    }
    const int first = std::max(0, choice.First);
    const int last = choice.LastOf(laidOut.PageCount());
    // Collated copies are whole sets of one-copy jobs; otherwise each label's job carries all
    // its copies.
    const int sets = choice.Collate ? std::max(1, choice.Copies) : 1;
    const int copiesPerJob = choice.Collate ? 1 : choice.Copies;
    // A label longer than the printer or a PDF page takes is named and left out; the others go.
    const double longest =
        std::min(kLongestPdfPageMm, PpdLongestLabelMm(FPpd).value_or(kLongestPdfPageMm));
    QueuedLabels queued;
    std::vector<int> printable;
    for (int index = first; index <= last; ++index) {
        if (const auto tooLong = LabelTooLong(laidOut.Page(index), index, longest)) {
            queued.LeftOut << *tooLong;
        } else {
            printable.push_back(index);
        }
    }
    for (int set = 0; set < sets; ++set) {
        for (const int index : printable) {
            queued.Jobs.push_back(SendLabel(*FDest, laidOut, index, copiesPerJob));
        }
    }
    queued.Labels = static_cast<int>(printable.size()) * std::max(1, choice.Copies);
    return queued;
}

QString SentLabelsText(int labels, const QString& queue, const std::vector<int>& jobs) {
    QStringList runs;
    for (std::size_t at = 0; at < jobs.size();) {
        std::size_t end = at;
        while (end + 1 < jobs.size() && jobs[end + 1] == jobs[end] + 1) {
            ++end;
        }
        runs << (end == at ? QString::number(jobs[at])
                           : QStringLiteral("%1–%2").arg(jobs[at]).arg(jobs[end]));
        at = end + 1;
    }
    return QStringLiteral("%1 %2 sent to %3, %4 %5")
        .arg(labels)
        .arg(labels == 1 ? QStringLiteral("label") : QStringLiteral("labels"), queue,
             jobs.size() == 1 ? QStringLiteral("job") : QStringLiteral("jobs"),
             runs.join(QStringLiteral(", ")));
}

std::vector<int> UnfinishedJobs(const QString& queue, const std::vector<int>& jobs) {
    cups_job_t* active = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &active, queue.toUtf8().constData(), 0,
                                   CUPS_WHICHJOBS_ACTIVE);
    std::vector<int> unfinished;
    for (int at = 0; at < count; ++at) {
        if (std::find(jobs.begin(), jobs.end(), active[at].id) != jobs.end()) {
            unfinished.push_back(active[at].id);
        }
    }
    cupsFreeJobs(std::max(count, 0), active);
    std::sort(unfinished.begin(), unfinished.end());
    return unfinished;
}

int CancelUnfinishedJobs(const QString& queue, const std::vector<int>& jobs) {
    int cancelled = 0;
    const QByteArray name = queue.toUtf8();
    for (const int job : UnfinishedJobs(queue, jobs)) {
        if (cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0) == IPP_STATUS_OK) {
            ++cancelled;
        }
    }
    return cancelled;
}
