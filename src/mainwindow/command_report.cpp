/*
 * Builds the status texts for a finished export or import. Both begin with the same sentence of
 * count, noun, deed and file name, and gain a clause when their second count is above zero.
 */
#include "mainwindow/command_report.h"

#include <QFileInfo>

namespace {

// "1 row", "11 rows", the count in the locale's form.
QString Counted(std::int64_t count, const char* one, const char* many, const QLocale& locale) {
    // Only exactly 1 takes the singular, so zero reads "0 rows".
    return locale.toString(static_cast<qlonglong>(count)) + QLatin1Char(' ') +
           QLatin1String(count == 1 ? one : many);
}

// "11 rows exported to stock.csv", the file by its name alone.
QString CountedDone(std::int64_t count, const char* one, const char* many, const char* done,
                    const QString& path, const QLocale& locale) {
    // One arg call fills all three places in a single pass, so a file name holding "%1" stays as
    // it is.
    return QStringLiteral("%1 %2 %3")
        .arg(Counted(count, one, many, locale), QLatin1String(done), QFileInfo(path).fileName());
}

} // namespace

QString ExportReport(std::int64_t rows, std::int64_t hidden, const QString& path,
                     const QLocale& locale) {
    QString text = CountedDone(rows, "row", "rows", "exported to", path, locale);
    if (hidden > 0) {
        text += QStringLiteral(", %1 of them hidden by the filter")
                    .arg(locale.toString(static_cast<qlonglong>(hidden)));
    }
    return text;
}

QString ImportReport(std::int64_t items, std::int64_t emptyLines, const QString& path,
                     const QLocale& locale) {
    QString text = CountedDone(items, "item", "items", "imported from", path, locale);
    if (emptyLines > 0) {
        // One count picks both forms: 2 gives ", 2 empty lines stored as empty items".
        text += QStringLiteral(", %1 stored as %2")
                    .arg(Counted(emptyLines, "empty line", "empty lines", locale),
                         QLatin1String(emptyLines == 1 ? "an empty item" : "empty items"));
    }
    return text;
}
