#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

// Gives a reader its next bytes: writes at most `size` of them to `into` and returns how many;
// 0 only at the end of the input. Throws when the bytes cannot be read.
using CsvByteSource = std::function<std::size_t(char* into, std::size_t size)>;

// Reads the rows of CSV bytes one after another, so a large file is never held as cells all
// at once. Bytes given whole must outlive the reader. Bytes from a source are taken in pieces
// as the rows need them, and only the unread part of the last piece is kept: memory stays
// within a few pieces, or the one row being read where a row is longer.
class CsvRowReader {
public:
    // How many bytes a reader asks its source for at a time, unless told otherwise.
    static constexpr std::size_t kDefaultPieceSize = std::size_t{1} << 20;

    explicit CsvRowReader(std::string_view bytes);
    explicit CsvRowReader(CsvByteSource source, std::size_t pieceSize = kDefaultPieceSize);

    // Reads the next row into `row`, replacing what it held; false when no row is left.
    bool ReadRow(CsvRow& row);
    // True when no row is left.
    bool AtEnd();
    // How many bytes of the input the rows read so far took up.
    std::uint64_t BytesRead() const { return FDropped + FPosition; }

private:
    // The end of the row that starts at FPosition, with its cells in `row`; none when the
    // bytes at hand end before the row can be told to end.
    std::optional<std::size_t> ParseRow(CsvRow& row) const;
    // Takes in the next piece from the source, dropping the bytes already read; false at the
    // end of the input.
    bool TakeMore();
    void SkipByteOrderMark();

    CsvByteSource FSource;
    std::size_t FPieceSize = kDefaultPieceSize;
    // The pieces taken from the source: FBytes is its first FFill bytes.
    std::string FBuffer;
    std::size_t FFill = 0;
    std::string_view FBytes;
    std::size_t FPosition = 0;
    // Bytes read and dropped from the front of the buffer.
    std::uint64_t FDropped = 0;
    bool FAtEnd = false;
    bool FStarted = false;
};
