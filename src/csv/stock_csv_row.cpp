#include "csv/stock_csv_row.h"

#include "common/quantity_format.h"
#include "csv/csv_writer.h"
#include "csv/stock_csv_columns.h"

#include <string>
#include <utility>

void AddStockHeaderCells(CsvWriter& writer) {
    for (const StockColumnDescription* column : StockCsvColumn::kColumns) {
        writer.AddCell(column->CsvName);
    }
}

namespace {

// The cell of the file's column `Index`, chosen when the program is built, so that a row is
// written as one run of cells without a choice per cell.
template <std::size_t Index>
void AddStockCell(CsvWriter& writer, const TOrmStock& record, char decimalSeparator) {
    constexpr const StockColumnDescription* column = StockCsvColumn::kColumns[Index];
    if constexpr (column->Value == StockValue::ID) {
        writer.AddCell(std::to_string(record.ID));
    } else if constexpr (column->Value == StockValue::Text) {
        writer.AddCell(record.Text(column->Text));
    } else if constexpr (column->Value == StockValue::Flag) {
        // As the table stores it.
        writer.AddCell(record.*column->Flag ? "1" : "0");
    } else {
        writer.AddCell(FormatQuantity(record.Quantity, decimalSeparator));
    }
}

template <std::size_t... Indexes>
void AddStockCells(CsvWriter& writer, const TOrmStock& record, char decimalSeparator,
                   std::index_sequence<Indexes...>) {
    (AddStockCell<Indexes>(writer, record, decimalSeparator), ...);
}

} // namespace

void AddStockCells(CsvWriter& writer, const TOrmStock& record, char decimalSeparator) {
    AddStockCells(writer, record, decimalSeparator,
                  std::make_index_sequence<StockCsvColumn::kColumns.size()>());
}
