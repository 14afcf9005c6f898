#include "csv/csv_reader.h"

#include "csv/special_bytes.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the line end at `position`: 2 for CR LF, 1 for a lone CR or LF, else 0.
std::size_t LineEndLength(std::string_view bytes, std::size_t position) {
    if (bytes[position] == '\n') {
        return 1;
    }
    if (bytes[position] == '\r') {
        return position + 1 < bytes.size() && bytes[position + 1] == '\n' ? 2 : 1;
    }
    return 0;
}

// Where the run of bytes from `position` that are neither delimiter, quote nor line end ends.
std::size_t PlainRunEnd(std::string_view bytes, std::size_t position) {
    const char* const end = bytes.data() + bytes.size();
    return static_cast<std::size_t>(FindCsvSpecial(bytes.data() + position, end) - bytes.data());
}

// Where the run of bytes from `position` that are neither quote nor line end ends.
std::size_t QuotedRunEnd(std::string_view bytes, std::size_t position) {
    const char* const end = bytes.data() + bytes.size();
    return static_cast<std::size_t>(FindQuoteOrLineBreak(bytes.data() + position, end) -
                                    bytes.data());
}

std::string_view SkipByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    return bytes;
}

} // namespace

std::string_view CsvRow::Cell(std::size_t column) const {
    if (column >= CellCount()) {
        return {};
    }
    const std::size_t start = column == 0 ? 0 : FCellEnds[column - 1];
    return std::string_view(FText).substr(start, FCellEnds[column] - start);
}

CsvRowReader::CsvRowReader(std::string_view bytes) : FBytes(SkipByteOrderMark(bytes)) {}

bool CsvRowReader::ReadRow(CsvRow& row) {
    row.FText.clear();
    row.FCellEnds.clear();
    if (FPosition >= FBytes.size()) {
        return false;
    }
    const std::string_view bytes = FBytes;
    std::size_t position = FPosition;
    while (position < bytes.size()) {
        const char c = bytes[position];
        if (c == kCsvDelimiter) {
            row.FCellEnds.push_back(row.FText.size());
            ++position;
        } else if (const std::size_t lineEnd = LineEndLength(bytes, position); lineEnd > 0) {
            row.FCellEnds.push_back(row.FText.size());
            FPosition = position + lineEnd;
            return true;
        } else if (c == kCsvQuote) {
            ++position;
            while (position < bytes.size()) {
                const char quoted = bytes[position];
                if (quoted == kCsvQuote) {
                    if (position + 1 < bytes.size() && bytes[position + 1] == kCsvQuote) {
                        row.FText += kCsvQuote;
                        position += 2;
                        continue;
                    }
                    ++position;
                    break;
                }
                if (const std::size_t inner = LineEndLength(bytes, position); inner > 0) {
                    row.FText += "\r\n";
                    position += inner;
                } else {
                    // Inside quotes only a quote or a line end stops a plain run.
                    const std::size_t plainEnd = QuotedRunEnd(bytes, position);
                    row.FText.append(bytes.substr(position, plainEnd - position));
                    position = plainEnd;
                }
            }
        } else {
            // The plain bytes up to the next delimiter, quote or line end are copied whole.
            const std::size_t plainEnd = PlainRunEnd(bytes, position);
            row.FText.append(bytes.substr(position, plainEnd - position));
            position = plainEnd;
        }
    }
    row.FCellEnds.push_back(row.FText.size());
    FPosition = position;
    return true;
}

std::size_t CountCsvRows(std::string_view bytes) {
    bytes = SkipByteOrderMark(bytes);
    if (bytes.empty()) {
        return 0;
    }
    std::size_t rows = 1;
    bool quoted = false;
    for (std::size_t position = QuotedRunEnd(bytes, 0); position < bytes.size();
         position = QuotedRunEnd(bytes, position)) {
        if (bytes[position] == kCsvQuote) {
            quoted = !quoted;
            ++position;
            continue;
        }
        position += LineEndLength(bytes, position);
        if (!quoted && position < bytes.size()) {
            ++rows;
        }
    }
    return rows;
}
