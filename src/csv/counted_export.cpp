/*
 * Builds the whole CSV text in memory, header first and then one line per counted row, and writes
 * the file in a single step at the end, so an exception while the rows are built leaves no file
 * behind.
 */
#include "csv/counted_export.h"

#include "common/atomic_file.h"
#include "csv/csv_writer.h"
#include "csv/stock_csv_columns.h"
#include "csv/stock_csv_row.h"

void ExportCountedCsv(const std::vector<CountedRow>& rows, char decimalSeparator,
                      const std::string& path) {
    CsvWriter writer;
    AddStockHeaderCells(writer);
    // Added after the stock headers, as each row adds its count after its stock cells.
    writer.AddCell(kCountColumn);
    writer.EndRow();
    for (const CountedRow& row : rows) {
        if (row.Record != nullptr) {
            AddStockCells(writer, *row.Record, decimalSeparator);
        } else {
            // The text that was counted stands in the serial number's column.
            for (const StockColumnDescription* column : StockCsvColumn::kColumns) {
                const bool serialNo =
                    column->Value == StockValue::Text && column->Text == TOrmStock::txSerialNo;
                // The other columns get an empty cell rather than none, which keeps the count from
                // sliding left under a stock column's header.
                writer.AddCell(serialNo ? row.UnknownText : "");
            }
        }
        writer.AddCell(std::to_string(row.Count));
        writer.EndRow();
    }
    WriteFileAtomically(path, writer.Text(), ExistingFile::Refuse);
}
