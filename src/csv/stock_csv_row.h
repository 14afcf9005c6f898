#pragma once

#include "store/ustock_model.h"

class CsvWriter;

// The header cells of the stock CSV file, in the order of StockCsvColumn::kColumns.
void AddStockHeaderCells(CsvWriter& writer);
// The cells of one record in the stock CSV file, the quantity with `decimalSeparator`; the row
// is not ended, so a caller may add cells of its own.
void AddStockCells(CsvWriter& writer, const TOrmStock& record, char decimalSeparator);
