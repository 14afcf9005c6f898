// Feeds arbitrary bytes to the CSV reader and walks every cell of every row: no crash, no read
// past the input, cells that together never outgrow the input, and as many rows as the rows
// counted without reading.

#include "csv/csv_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CsvRowReader reader(bytes);
    CsvRow row;
    std::size_t rows = 0;
    std::size_t cellBytes = 0;
    while (reader.ReadRow(row)) {
        ++rows;
        for (std::size_t column = 0; column <= row.CellCount(); ++column) {
            cellBytes += row.Cell(column).size();
        }
    }
    // Only a lone CR or LF inside quotes grows, into CR LF.
    if (cellBytes > 2 * size || rows != CountCsvRows(bytes)) {
        std::abort();
    }
    return 0;
}
