#include "csv/stock_csv_row.h"

#include "common/quantity_format.h"
#include "csv/csv_writer.h"
#include "csv/stock_csv_columns.h"

#include <string>

void AddStockHeaderCells(CsvWriter& writer) {
    for (const auto name : StockCsvColumn::kAll) {
        writer.AddCell(name);
    }
}

void AddStockCells(CsvWriter& writer, const TOrmStock& record, char decimalSeparator) {
    writer.AddCell(std::to_string(record.ID));
    writer.AddCell(record.SerialNo());
    writer.AddCell(record.MaterialNo());
    writer.AddCell(record.Technology());
    writer.AddCell(record.Module());
    writer.AddCell(record.LocalDescr());
    writer.AddCell(record.DOPDescr());
    writer.AddCell(record.Notes());
    writer.AddCell(FormatQuantity(record.Quantity, decimalSeparator));
}
