#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// The number in the locale's form with `decimals` decimals and its digits grouped ("2,864.0",
// "2.864,0"), whatever the locale's own choice on grouping.
QString ShownNumber(const QLocale& locale, double number, int decimals);

// The text read as a number in the locale's form. Where the locale's two signs are the point
// and the comma, a lone one that does not group thousands is read as the decimal sign: "2.5"
// is 2.5 under a comma, as "2,5" is under a point. Nothing when the text is no finite number.
std::optional<double> ReadNumber(const QLocale& locale, const QString& text);
