/*
 * Narrows the locale's decimal separator to one char: "," stays a comma, U+066B becomes a point.
 */
#include "mainwindow/csv_decimal_separator.h"

#include <QLocale>

char CsvDecimalSeparator(const QLocale& locale) {
    const QString separator = locale.decimalPoint();
    return separator.size() == 1 && separator.at(0).unicode() < 0x80
               ? static_cast<char>(separator.at(0).unicode())
               : '.';
}
