/*
 * Derives a label printer's measures from the text of its PPD: resolution, page lengths, longest
 * label, printed band and feed margins. Each function searches the text by line patterns and keeps
 * no result between calls. The measures that depend on the tape first find a named paper size of
 * about the tape's width and then use its imageable area. PPD lengths are in points, and the
 * functions with Mm in their names return millimetres. An absent entry leads to an empty, zero or
 * default result, not to an error.
 */
#include "labels/queue_ppd.h"

#include "labels/page_units.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>
#include <utility>

// The default resolution wins over the Foomatic option, whichever comes first in the text. The
// first number is across and the second along, but the result lists along first: "300x600dpi"
// gives {600, 300} and "203dpi" gives {203, 203}.
PrintResolution PpdResolution(const QByteArray& ppd) {
    static const QRegularExpression defaultResolution(
        QStringLiteral(R"(^\*DefaultResolution:\s*(\d+)(?:x(\d+))?dpi\s*$)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression foomaticResolution(
        QStringLiteral(R"(^\*FoomaticRIPOptionSetting\s+Resolution=(\d+)(?:x(\d+))?dpi:)"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromLatin1(ppd);
    for (const QRegularExpression* pattern : {&defaultResolution, &foomaticResolution}) {
        const QRegularExpressionMatch match = pattern->match(text);
        if (match.hasMatch()) {
            const int across = match.captured(1).toInt();
            const int along = match.hasCaptured(2) ? match.captured(2).toInt() : across;
            return {along, across};
        }
    }
    return {};
}

// Collects lengths in points, first the papers' full lengths and then those of the imageable
// areas, top minus bottom. An area "5 8 29 92" adds 92 - 8 = 84.
std::vector<double> PpdPageLengths(const QByteArray& ppd) {
    static const QRegularExpression dimension(
        QStringLiteral(R"(^\*PaperDimension\s+[^:]*:\s*"([0-9.]+)\s+([0-9.]+)\")"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression area(
        QStringLiteral(
            R"(^\*ImageableArea\s+[^:]*:\s*"[0-9.]+\s+([0-9.]+)\s+[0-9.]+\s+([0-9.]+)\")"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromLatin1(ppd);
    std::vector<double> lengths;
    auto matches = dimension.globalMatch(text);
    while (matches.hasNext()) {
        lengths.push_back(matches.next().captured(2).toDouble());
    }
    auto areas = area.globalMatch(text);
    while (areas.hasNext()) {
        const auto match = areas.next();
        const double length = match.captured(2).toDouble() - match.captured(1).toDouble();
        // Skips an area length that is already listed; the paper lengths above are added without
        // this check, so they can repeat.
        if (std::find(lengths.begin(), lengths.end(), length) == lengths.end()) {
            lengths.push_back(length);
        }
    }
    return lengths;
}

namespace {

// How far a named paper's width may lie from the tape's, in points: the PPDs name 12 mm tape
// as 34 or 34.4 points.
constexpr double kSameWidthPoints = 1;

// The multiline option lets ^ and $ match at each line of the PPD; the first line that fits is the
// match.
QRegularExpressionMatch MatchLine(const QByteArray& ppd, const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::MultilineOption)
        .match(QString::fromLatin1(ppd));
}

// The named sizes of a kind of entry ("PaperDimension", "ImageableArea") with their numbers.
std::vector<std::pair<QString, std::vector<double>>> NamedEntries(const QByteArray& ppd,
                                                                  const QString& kind) {
    // The name ends at a slash, colon or space, so a translation after the slash is dropped and
    // the same size has the same name in both kinds of entry. "*PaperDimension 12mm/Tape: "34
    // 100"" gives "12mm" with 34 and 100.
    const QRegularExpression entry(
        QStringLiteral(R"re(^\*%1\s+([^/:\s]+)[^:]*:\s*"([^"]*)")re").arg(kind),
        QRegularExpression::MultilineOption);
    std::vector<std::pair<QString, std::vector<double>>> entries;
    auto matches = entry.globalMatch(QString::fromLatin1(ppd));
    while (matches.hasNext()) {
        const auto match = matches.next();
        std::vector<double> numbers;
        for (const QString& word : match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            numbers.push_back(word.toDouble());
        }
        entries.emplace_back(match.captured(1), numbers);
    }
    return entries;
}

} // namespace

PpdCustomSizes PpdCustomPageSizes(const QByteArray& ppd) {
    PpdCustomSizes sizes;
    sizes.Offered = MatchLine(ppd, QStringLiteral(R"(^\*CustomPageSize\s+True\s*:)")).hasMatch();
    // The entry's last two numbers are the least and greatest height; the pattern captures the
    // second, so "Height: 2 points 18 4000" gives 4000.
    const QRegularExpressionMatch height = MatchLine(
        ppd,
        QStringLiteral(R"(^\*ParamCustomPageSize\s+Height:\s*\d+\s+points\s+[0-9.]+\s+([0-9.]+))"));
    // A height limit counts only when custom sizes are offered; otherwise LongestPoints keeps its
    // default.
    if (sizes.Offered && height.hasMatch()) {
        sizes.LongestPoints = height.captured(1).toDouble();
    }
    return sizes;
}

std::optional<double> PpdLongestLabelMm(const QByteArray& ppd) {
    std::optional<double> longest;
    if (const double custom = PpdCustomPageSizes(ppd).LongestPoints; custom > 0) {
        longest = custom;
    }
    const QRegularExpressionMatch media =
        MatchLine(ppd, QStringLiteral(R"re(^\*MaxMediaHeight:\s*"?([0-9.]+)"?\s*$)re"));
    if (media.hasMatch()) {
        const double points = media.captured(1).toDouble();
        // The stricter limit holds, and the media height stands alone when there is no custom one.
        // A custom limit of 1000 points with a media height of 720 gives 720 points, which is 254
        // mm.
        longest = std::min(longest.value_or(points), points);
    }
    if (!longest) {
        return std::nullopt;
    }
    return *longest * kMmPerPoint;
}

namespace {

// The paper (width and length) and imageable area (left, bottom, right, top) of the named page
// size `tapePoints` wide; empty when the PPD names none.
std::pair<std::vector<double>, std::vector<double>> NamedSizeOfWidth(const QByteArray& ppd,
                                                                     double tapePoints) {
    const auto areas = NamedEntries(ppd, QStringLiteral("ImageableArea"));
    for (const auto& [name, paper] : NamedEntries(ppd, QStringLiteral("PaperDimension"))) {
        // A paper entry must hold exactly two numbers, which lets callers read paper[1] once they
        // have found an area.
        if (paper.size() != 2 || std::abs(paper[0] - tapePoints) > kSameWidthPoints) {
            continue;
        }
        // A paper of the right width without a four-number area of the same name is passed over,
        // and the search goes on. The result therefore has both vectors filled or both empty, and
        // callers need to test only the area.
        for (const auto& [areaName, area] : areas) {
            if (areaName == name && area.size() == 4) {
                return {paper, area};
            }
        }
    }
    return {};
}

} // namespace

// The narrowest of the limits the PPD gives, the print head's dots and the imageable width; 0 when
// it gives neither.
double PpdPrintedBandMm(const QByteArray& ppd, double tapePoints, int acrossDpi) {
    double band = 0;
    const auto narrow = [&](double millimetres) {
        // A band of 0 means no limit yet, so the first one is taken as it is; a plain minimum
        // would stay at 0.
        band = band > 0 ? std::min(band, millimetres) : millimetres;
    };
    const QRegularExpressionMatch pins =
        MatchLine(ppd, QStringLiteral(R"(^\*FoomaticRIPOptionSetting\s+BytesPerLine=(\d+):)"));
    if (pins.hasMatch() && acrossDpi > 0) {
        // Eight dots to a byte: 16 bytes at 180 dpi are 128 dots, about 18.06 mm.
        narrow(pins.captured(1).toInt() * 8 * kMmPerInch / acrossDpi);
    }
    const auto [paper, area] = NamedSizeOfWidth(ppd, tapePoints);
    if (!area.empty()) {
        narrow((area[2] - area[0]) * kMmPerPoint);
    }
    return band;
}

double PpdBlankFeedMm(const QByteArray& ppd, double tapePoints) {
    const auto [paper, area] = NamedSizeOfWidth(ppd, tapePoints);
    // The paper's length less the imageable length, so the blank at both ends together: paper "34
    // 100" with area "5 8 29 92" leaves 100 - 84 = 16 points, about 5.64 mm.
    return area.empty() ? 0 : (paper[1] - (area[3] - area[1])) * kMmPerPoint;
}

double PpdFeedMarginMm(const QByteArray& ppd) {
    const QRegularExpressionMatch margins = MatchLine(
        ppd, QStringLiteral(R"(^\*HWMargins:\s*([0-9.]+)\s+([0-9.]+)\s+([0-9.]+)\s+([0-9.]+))"));
    if (!margins.hasMatch()) {
        return 0;
    }
    // The margins come as left, bottom, right, top. Only bottom and top lie along the feed, and
    // the larger is taken: "0 8 0 6" gives 8 points, about 2.82 mm.
    return std::max(margins.captured(2).toDouble(), margins.captured(4).toDouble()) * kMmPerPoint;
}
