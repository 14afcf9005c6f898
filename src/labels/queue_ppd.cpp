#include "labels/queue_ppd.h"

#include <QRegularExpression>
#include <QString>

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

std::vector<double> PpdPageLengths(const QByteArray& ppd) {
    static const QRegularExpression dimension(
        QStringLiteral(R"(^\*PaperDimension\s+[^:]*:\s*"([0-9.]+)\s+([0-9.]+)\")"),
        QRegularExpression::MultilineOption);
    std::vector<double> lengths;
    auto matches = dimension.globalMatch(QString::fromLatin1(ppd));
    while (matches.hasNext()) {
        lengths.push_back(matches.next().captured(2).toDouble());
    }
    return lengths;
}
