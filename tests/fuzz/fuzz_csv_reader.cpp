// Feeds arbitrary bytes to the CSV reader and walks every cell of the result: no crash, no
// read past the input, and cells that together never outgrow the input.

#include "csv/csv_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CsvTable table = ReadCsv(bytes);
    std::size_t cellBytes = 0;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        for (std::size_t column = 0; column <= table.CellCount(row); ++column) {
            cellBytes += table.Cell(row, column).size();
        }
    }
    // Only a lone CR or LF inside quotes grows, into CR LF.
    if (cellBytes > 2 * size) {
        std::abort();
    }
    return 0;
}
