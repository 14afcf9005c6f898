#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// CSV bytes are read with ';' as delimiter and '"' as quote:
// - one leading UTF-8 byte-order mark is skipped; all other bytes are kept unchanged;
// - a row ends at CR LF, LF or CR (LF CR is two line ends); a line end right before the end
//   of the text starts no row, and an empty line is a row of one empty cell;
// - a cell ends at ';' or a line end, nothing is trimmed;
// - a '"' anywhere in a cell opens a quoted part that runs to the next single '"' (or to the
//   end of the text); inside it "" stands for '"' and every line end becomes CR LF; the text
//   after the closing quote belongs to the same cell.

// The cells of one row, kept back to back in one string with their end offsets.
class CsvRow {
public:
    std::size_t CellCount() const { return FCellEnds.size(); }
    // The cell's bytes; empty for a column beyond the end of the row.
    std::string_view Cell(std::size_t column) const;

private:
    friend class CsvRowReader;

    std::string FText;
    std::vector<std::size_t> FCellEnds;
};

// Reads the rows of CSV bytes one after another, so a large file is never held as cells all
// at once. The bytes must outlive the reader.
class CsvRowReader {
public:
    explicit CsvRowReader(std::string_view bytes);

    // Reads the next row into `row`, replacing what it held; false when no row is left.
    bool ReadRow(CsvRow& row);

private:
    std::string_view FBytes;
    std::size_t FPosition = 0;
};

// The number of rows the reader gives for the bytes, counted without reading the cells: a
// line end ends a row only outside quotes, and it is inside them exactly when an odd number of
// quotes stands before it.
std::size_t CountCsvRows(std::string_view bytes);
