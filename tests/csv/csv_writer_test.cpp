/*
 * Checks the text a CsvWriter builds cell by cell. A cell goes in quotes when it holds a
 * semicolon, a quote or a line break, or has a space or tab at either end; a comma or inner blank
 * needs none. Quotes inside are doubled, and CR, LF or CR LF each come out as one CR LF.
 */
#include "csv/csv_writer.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase {
    const char* Name;
    std::string Value;
    std::string Written;
};

TEST(CsvWriter, EncodesEachCellByItsContent) {
    const EncodingCase cases[] = {
        {"plain", "abc", "abc"},
        {"empty", "", ""},
        {"comma", "2,5", "2,5"},
        {"inner blank", "a b", "a b"},
        {"leading space", " a", "\" a\""},
        {"trailing space", "a ", "\"a \""},
        {"leading tab", "\ta", "\"\ta\""},
        {"trailing tab", "a\t", "\"a\t\""},
        {"only a space", " ", "\" \""},
        {"semicolon", "a;b", "\"a;b\""},
        {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"only a quote", "\"", "\"\"\"\""},
        {"CR LF", "a\r\nb", "\"a\r\nb\""},
        {"lone LF", "a\nb", "\"a\r\nb\""},
        {"lone CR", "a\rb", "\"a\r\nb\""},
        {"LF CR is two breaks", "a\n\rb", "\"a\r\n\r\nb\""},
        {"trailing line break", "a\n", "\"a\r\n\""},
        {"non-ASCII", "Müller", "Müller"},
    };
    for (const auto& c : cases) {
        CsvWriter writer;
        writer.AddCell(c.Value);
        EXPECT_EQ(writer.Text(), c.Written) << c.Name;
    }
}

// A row of one empty cell and a row without cells both come out as a bare CR LF.
TEST(CsvWriter, SeparatesCellsBySemicolonsAndEndsEveryRowWithCrLf) {
    CsvWriter writer;
    writer.AddCell("a");
    writer.AddCell("");
    writer.AddCell("c");
    writer.EndRow();
    writer.AddCell("");
    writer.EndRow();
    writer.EndRow();
    EXPECT_EQ(writer.Text(), "a;;c\r\n\r\n\r\n");
}

} // namespace
