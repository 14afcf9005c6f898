#include "csv/stock_csv_row.h"

#include "common/quantity_format.h"
#include "csv/csv_writer.h"
#include "csv/stock_csv_columns.h"

#include <string>

void AddStockHeaderCells(CsvWriter& writer) {
    for (const StockColumnDescription* column : StockCsvColumn::kColumns) {
        writer.AddCell(column->CsvName);
    }
}

namespace {

void AddStockCell(CsvWriter& writer, const TOrmStock& record, const StockColumnDescription& column,
                  char decimalSeparator) {
    switch (column.Value) {
    case StockValue::ID:
        writer.AddCell(std::to_string(record.ID));
        return;
    case StockValue::Text:
        writer.AddCell(record.Text(column.Text));
        return;
    case StockValue::Flag:
        // As the table stores it.
        writer.AddCell(record.*column.Flag ? "1" : "0");
        return;
    case StockValue::Quantity:
        writer.AddCell(FormatQuantity(record.Quantity, decimalSeparator));
        return;
    }
}

} // namespace

void AddStockCells(CsvWriter& writer, const TOrmStock& record, char decimalSeparator) {
    for (const StockColumnDescription* column : StockCsvColumn::kColumns) {
        AddStockCell(writer, record, *column, decimalSeparator);
    }
}
