/*
 * Builds the message for a label longer than a given limit, and gives nothing for one that fits.
 */
#include "labels/label_limits.h"

#include "labels/label_report.h"

#include <QLocale>

namespace {

// A serial number in a message keeps this many characters.
constexpr int kShownSerialLength = 40;

QString Millimetres(double length) {
    // The fixed locale keeps the comma grouping whatever the system's settings: 5301.2 becomes
    // "5,301.2 mm".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(length, 'f', 1) +
           QStringLiteral(" mm");
}

} // namespace

std::optional<QString> LabelTooLong(const LabelPage& page, int index, double longestMm) {
    if (page.PaperWidth <= longestMm) {
        return std::nullopt;
    }
    QString serial = page.Content.SerialNo;
    if (serial.size() > kShownSerialLength) {
        serial = serial.left(kShownSerialLength) + QStringLiteral("...");
    }
    // The serial number goes in together with both lengths, so a "%3" inside it stays as text.
    return QStringLiteral("label %1, \"%2\": %3, longer than %4")
        .arg(index + 1)
        .arg(serial, Millimetres(page.PaperWidth), Millimetres(longestMm));
}
