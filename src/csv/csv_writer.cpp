/*
 * Builds CSV rows in one growing text, copying plain cells whole and quoting the rest. AddCell
 * puts the delimiter before a cell if the row already has one, a state FRowHasCells keeps between
 * calls. EndRow clears it, so it must come before the next row's first cell.
 */
#include "csv/csv_writer.h"

#include "csv/special_bytes.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool NeedsQuotes(std::string_view value) {
    if (value.empty()) {
        return false;
    }
    const char* const end = value.data() + value.size();
    return IsBlank(value.front()) || IsBlank(value.back()) ||
           FindCsvSpecial(value.data(), end) != end;
}

} // namespace

void CsvWriter::AddCell(std::string_view value) {
    if (FRowHasCells) {
        FText += kCsvDelimiter;
    }
    // Set for an empty cell too, so an empty cell followed by "a" gives ";a".
    FRowHasCells = true;
    // A value without quotes holds no line break, so it needs no normalising either.
    if (!NeedsQuotes(value)) {
        FText += value;
        return;
    }
    FText += kCsvQuote;
    // The plain runs between quotes and line breaks are copied whole.
    const char* position = value.data();
    const char* const end = value.data() + value.size();
    while (position != end) {
        const char* const special = FindQuoteOrLineBreak(position, end);
        FText.append(position, special);
        if (special == end) {
            break;
        }
        position = special + 1;
        if (*special == kCsvQuote) {
            FText += "\"\"";
            continue;
        }
        // The LF of a CR LF pair is skipped, so "a\r\nb" gets one line end, not two.
        if (*special == '\r' && position != end && *position == '\n') {
            ++position;
        }
        FText += kLineEnd;
    }
    FText += kCsvQuote;
}

void CsvWriter::EndRow() {
    FText += kLineEnd;
    FRowHasCells = false;
}
