#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The rows and cells of a CSV text. The cells are kept back to back in one string with their
// end offsets, so a file of many tiny cells stays within a small multiple of its size.
class CsvTable {
public:
    std::size_t RowCount() const { return FRowStarts.size(); }
    std::size_t CellCount(std::size_t row) const;
    // The cell's bytes; empty for a column beyond the end of the row.
    std::string_view Cell(std::size_t row, std::size_t column) const;

private:
    friend CsvTable ReadCsv(std::string_view bytes);

    std::string FText;
    // Where each cell ends in FText, row after row; a cell starts where the one before ends.
    std::vector<std::size_t> FCellEnds;
    // The index in FCellEnds of the first cell of each row.
    std::vector<std::size_t> FRowStarts;
};

// Reads CSV bytes with ';' as delimiter and '"' as quote:
// - one leading UTF-8 byte-order mark is skipped; all other bytes are kept unchanged;
// - a row ends at CR LF, LF or CR (LF CR is two line ends); a line end right before the end
//   of the text starts no row, and an empty line is a row of one empty cell;
// - a cell ends at ';' or a line end, nothing is trimmed;
// - a '"' anywhere in a cell opens a quoted part that runs to the next single '"' (or to the
//   end of the text); inside it "" stands for '"' and every line end becomes CR LF; the text
//   after the closing quote belongs to the same cell.
CsvTable ReadCsv(std::string_view bytes);
