/*
 * Formats numbers for display and reads typed text back, both by a locale's signs. Reading tries
 * the text as it stands first and swaps the separator only when the locale refuses it.
 */
#include "labels/locale_numbers.h"

#include <cmath>

namespace {

std::optional<double> ReadAsWritten(const QLocale& locale, const QString& text) {
    bool ok = false;
    const double number = locale.toDouble(text, &ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

bool SignsArePointAndComma(const QLocale& locale) {
    const QString signs = locale.decimalPoint() + locale.groupSeparator();
    return signs == QLatin1String(".,") || signs == QLatin1String(",.");
}

} // namespace

QString ShownNumber(const QLocale& locale, double number, int decimals) {
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(number, 'f', decimals);
}

std::optional<double> ReadNumber(const QLocale& locale, const QString& text) {
    if (const auto number = ReadAsWritten(locale, text)) {
        return number;
    }
    const QString other = locale.groupSeparator();
    if (!SignsArePointAndComma(locale) || text.contains(locale.decimalPoint()) ||
        text.count(other) != 1) {
        return std::nullopt;
    }
    // Only text the locale refused gets here: with a decimal comma, "2.864" was already read as
    // 2864 above, while "2.5" becomes "2,5" and "1.2.3" has failed the count.
    return ReadAsWritten(locale, QString(text).replace(other, locale.decimalPoint()));
}
