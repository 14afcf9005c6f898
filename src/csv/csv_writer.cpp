#include "csv/csv_writer.h"

namespace {

constexpr char kDelimiter = ';';
constexpr char kQuote = '"';
constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool NeedsQuotes(std::string_view value) {
    if (value.empty()) {
        return false;
    }
    return IsBlank(value.front()) || IsBlank(value.back()) ||
           value.find_first_of(";\"\r\n") != std::string_view::npos;
}

} // namespace

void CsvWriter::AddCell(std::string_view value) {
    if (FRowHasCells) {
        FText += kDelimiter;
    }
    FRowHasCells = true;
    // A value without quotes holds no line break, so it needs no normalising either.
    if (!NeedsQuotes(value)) {
        FText += value;
        return;
    }
    FText += kQuote;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == kQuote) {
            FText += "\"\"";
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
                ++i;
            }
            FText += kLineEnd;
        } else {
            FText += c;
        }
    }
    FText += kQuote;
}

void CsvWriter::EndRow() {
    FText += kLineEnd;
    FRowHasCells = false;
}
