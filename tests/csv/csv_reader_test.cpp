#include "csv/csv_reader.h"

#include "csv/csv_writer.h"
#include "csv_test_data.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <random>

namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kBom = "\xEF\xBB\xBF";

Rows ReadAll(CsvRowReader& reader) {
    Rows rows;
    CsvRow row;
    while (reader.ReadRow(row)) {
        auto& cells = rows.emplace_back();
        for (std::size_t column = 0; column < row.CellCount(); ++column) {
            cells.emplace_back(row.Cell(column));
        }
    }
    return rows;
}

// A source that gives the bytes at most `piece` at a time, as a file read in pieces would.
CsvByteSource PiecesOf(std::string_view bytes, std::size_t piece) {
    return [bytes, piece, given = std::size_t{0}](char* into, std::size_t size) mutable {
        const std::size_t count = std::min({piece, size, bytes.size() - given});
        std::copy_n(bytes.data() + given, count, into);
        given += count;
        return count;
    };
}

// The rows the reader gives, each checked against the rows it gives when the bytes come in
// pieces of one to three bytes, asked for so or given fewer than asked for, so that no rule
// depends on where a piece ends.
Rows RowsOf(std::string_view bytes) {
    CsvRowReader whole(bytes);
    const Rows rows = ReadAll(whole);
    EXPECT_EQ(whole.BytesRead(), bytes.size()) << bytes;
    for (const std::size_t piece : {1, 2, 3}) {
        for (const std::size_t asked : {piece, CsvRowReader::kDefaultPieceSize}) {
            CsvRowReader pieces(PiecesOf(bytes, piece), asked);
            EXPECT_EQ(ReadAll(pieces), rows) << "in pieces of " << piece << ": " << bytes;
            EXPECT_EQ(pieces.BytesRead(), bytes.size()) << bytes;
        }
    }
    return rows;
}

struct ReadingCase {
    const char* Name;
    std::string Bytes;
    Rows Expected;
};

TEST(CsvReader, FollowsTheReadingRules) {
    const ReadingCase cases[] = {
        {"nothing", "", {}},
        {"one cell without line end", "a", {{"a"}}},
        {"cells and CR LF", "a;b\r\nc;d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"lone LF", "a\nb\n", {{"a"}, {"b"}}},
        {"lone CR", "a\rb\r", {{"a"}, {"b"}}},
        {"LF CR is two line ends", "a\n\rb", {{"a"}, {""}, {"b"}}},
        {"empty line is a row", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
        {"two line ends at the end", "a\r\n\r\n", {{"a"}, {""}}},
        {"only a line end", "\r\n", {{""}}},
        {"empty cells", ";;\r\n", {{"", "", ""}}},
        {"nothing trimmed", " a ;\tb\t", {{" a ", "\tb\t"}}},
        {"quoted delimiter", "\"a;b\";c", {{"a;b", "c"}}},
        {"doubled quote", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"empty quoted cell", "\"\";x", {{"", "x"}}},
        {"CR LF inside quotes", "\"a\r\nb\";c\r\nd", {{"a\r\nb", "c"}, {"d"}}},
        {"LF inside quotes", "\"a\nb\"", {{"a\r\nb"}}},
        {"CR inside quotes", "\"a\rb\"", {{"a\r\nb"}}},
        {"LF CR inside quotes", "\"a\n\rb\"", {{"a\r\n\r\nb"}}},
        {"text after closing quote", "\"ab\"cd;e", {{"abcd", "e"}}},
        {"quote inside unquoted cell", "ab\"c;d\"e;f", {{"abc;de", "f"}}},
        {"never closed quote", "a;\"b;c\r\nd", {{"a", "b;c\r\nd"}}},
        {"lone quote at the end", "a;\"", {{"a", ""}}},
        {"quote closed at the end", "\"a\"\"", {{"a\""}}},
        {"byte-order mark skipped", kBom + "Label;x", {{"Label", "x"}}},
        {"only one byte-order mark skipped", kBom + kBom + "a", {{kBom + "a"}}},
        {"bytes kept as they are",
         std::string("M\xC3\xBCller;\xFF\0z", 11),
         {{"M\xC3\xBCller", std::string("\xFF\0z", 3)}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RowsOf(c.Bytes), c.Expected) << c.Name;
    }
}

TEST(CsvReader, GivesEmptyCellsBeyondTheEndOfARow) {
    CsvRowReader reader("a;b;c\r\nx\r\n");
    CsvRow row;
    ASSERT_TRUE(reader.ReadRow(row) && reader.ReadRow(row));
    EXPECT_EQ(row.CellCount(), 1u);
    EXPECT_EQ(row.Cell(0), "x");
    EXPECT_EQ(row.Cell(1), "");
    EXPECT_EQ(row.Cell(7), "");
    EXPECT_FALSE(reader.ReadRow(row));
    EXPECT_EQ(row.CellCount(), 0u);
}

// Random bytes from the alphabet that matters to the reader: every cell comes from the input
// (nothing invented beyond CR LF for a line end), reading never runs past the end, and the
// rows read in pieces are the rows read whole.
TEST(CsvReader, StaysWithinItsInputOnRandomBytes) {
    const char alphabet[] = {';', '"', '\r', '\n', 'a', ' ', '\xEF', '\xBB', '\xBF'};
    std::mt19937 random(20240601);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        for (std::size_t i = length(random); i > 0; --i) {
            bytes += alphabet[pick(random)];
        }
        const Rows rows = RowsOf(bytes);
        std::size_t cellBytes = 0;
        for (const auto& cells : rows) {
            ASSERT_GE(cells.size(), 1u) << bytes;
            for (const auto& cell : cells) {
                cellBytes += cell.size();
            }
        }
        EXPECT_LE(cellBytes, 2 * bytes.size()) << bytes;
        EXPECT_LE(rows.size(), bytes.size()) << bytes;
    }
}

// Whatever cells the writer is given, the reader gives them back, line breaks as CR LF.
TEST(CsvReader, ReadsBackWhatTheWriterWrote) {
    const char alphabet[] = {';', '"', '\r', '\n', 'a', ' ', '\t', ','};
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    std::uniform_int_distribution<std::size_t> small(1, 4);
    for (int round = 0; round < 500; ++round) {
        Rows rows(small(random));
        CsvWriter writer;
        for (auto& cells : rows) {
            cells.resize(small(random));
            for (auto& cell : cells) {
                for (std::size_t i = small(random) - 1; i > 0; --i) {
                    cell += alphabet[pick(random)];
                }
                writer.AddCell(cell);
                cell = WithCrLfLineBreaks(cell);
            }
            writer.EndRow();
        }
        EXPECT_EQ(RowsOf(writer.Text()), rows) << writer.Text();
    }
}

} // namespace
