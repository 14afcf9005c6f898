#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QSizeF>
#include <vector>

// The paper size of each page of a PDF document, in millimetres, in page order.
inline std::vector<QSizeF> PdfPageSizes(const QByteArray& document) {
    static const QRegularExpression mediaBox(
        QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    constexpr double kMmPerPoint = 25.4 / 72;
    std::vector<QSizeF> sizes;
    auto matches = mediaBox.globalMatch(QString::fromLatin1(document));
    while (matches.hasNext()) {
        const auto match = matches.next();
        sizes.emplace_back(match.captured(1).toDouble() * kMmPerPoint,
                           match.captured(2).toDouble() * kMmPerPoint);
    }
    return sizes;
}
