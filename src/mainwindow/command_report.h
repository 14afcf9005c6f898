#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// What the status line says after an export: "11 rows exported to stock.csv, 9 of them hidden
// by the filter" (the file by its name, the hidden rows only when there are any).
QString ExportReport(std::int64_t rows, std::int64_t hidden, const QString& path,
                     const QLocale& locale);
// What the status line says after an import: "40 items imported from list.csv, 1 empty line
// stored as an empty item" (the empty lines only when there are any).
QString ImportReport(std::int64_t items, std::int64_t emptyLines, const QString& path,
                     const QLocale& locale);
