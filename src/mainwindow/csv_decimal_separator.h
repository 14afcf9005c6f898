#pragma once

class QLocale;

// The locale's decimal separator for a CSV file; a point where it is not one ASCII character.
char CsvDecimalSeparator(const QLocale& locale);
