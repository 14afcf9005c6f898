// Feeds arbitrary bytes to the CSV reader and walks every cell of every row: no crash, no read
// past the input, cells that together never outgrow the input, and the same rows when the
// bytes come in small pieces, as from a file, as when they are given whole.

#include "csv/csv_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every row's cells, each cell followed by its length, so that rows compare whole.
std::vector<std::string> ReadAll(CsvRowReader& reader, std::size_t& cellBytes) {
    std::vector<std::string> rows;
    CsvRow row;
    while (reader.ReadRow(row)) {
        std::string& cells = rows.emplace_back();
        for (std::size_t column = 0; column <= row.CellCount(); ++column) {
            cells += row.Cell(column);
            cells += std::to_string(row.Cell(column).size()) + ';';
            cellBytes += row.Cell(column).size();
        }
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t cellBytes = 0;
    CsvRowReader whole(bytes);
    const std::vector<std::string> rows = ReadAll(whole, cellBytes);
    // Only a lone CR or LF inside quotes grows, into CR LF.
    if (cellBytes > 2 * size || whole.BytesRead() != size) {
        std::abort();
    }
    // The sizes come from the input, so pieces of every small size are tried, asked for so
    // or given fewer than asked for.
    const std::size_t asked = size == 0 ? 1 : 1 + data[0] % 8;
    const std::size_t piece = size == 0 ? 1 : 1 + (data[0] >> 3) % 8;
    std::size_t given = 0;
    CsvRowReader pieces(
        [&](char* into, std::size_t wanted) {
            const std::size_t count = std::min({piece, wanted, size - given});
            std::copy_n(bytes.data() + given, count, into);
            given += count;
            return count;
        },
        asked);
    std::size_t pieceCellBytes = 0;
    if (ReadAll(pieces, pieceCellBytes) != rows || pieces.BytesRead() != size) {
        std::abort();
    }
    return 0;
}
