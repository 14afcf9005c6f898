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

} // namespace

std::size_t CsvTable::CellCount(std::size_t row) const {
    const std::size_t next = row + 1 < FRowStarts.size() ? FRowStarts[row + 1] : FCellEnds.size();
    return next - FRowStarts[row];
}

std::string_view CsvTable::Cell(std::size_t row, std::size_t column) const {
    if (column >= CellCount(row)) {
        return {};
    }
    const std::size_t index = FRowStarts[row] + column;
    const std::size_t start = index == 0 ? 0 : FCellEnds[index - 1];
    return std::string_view(FText).substr(start, FCellEnds[index] - start);
}

CsvTable ReadCsv(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    CsvTable table;
    table.FText.reserve(bytes.size());
    std::size_t position = 0;
    bool rowOpen = false;
    while (position < bytes.size()) {
        if (!rowOpen) {
            table.FRowStarts.push_back(table.FCellEnds.size());
            rowOpen = true;
        }
        const char c = bytes[position];
        if (c == kCsvDelimiter) {
            table.FCellEnds.push_back(table.FText.size());
            ++position;
        } else if (const std::size_t lineEnd = LineEndLength(bytes, position); lineEnd > 0) {
            table.FCellEnds.push_back(table.FText.size());
            rowOpen = false;
            position += lineEnd;
        } else if (c == kCsvQuote) {
            ++position;
            while (position < bytes.size()) {
                const char quoted = bytes[position];
                if (quoted == kCsvQuote) {
                    if (position + 1 < bytes.size() && bytes[position + 1] == kCsvQuote) {
                        table.FText += kCsvQuote;
                        position += 2;
                        continue;
                    }
                    ++position;
                    break;
                }
                if (const std::size_t inner = LineEndLength(bytes, position); inner > 0) {
                    table.FText += "\r\n";
                    position += inner;
                } else {
                    // A delimiter inside quotes is a plain byte; the run goes on after it.
                    const std::size_t plainEnd = PlainRunEnd(bytes, position + 1);
                    table.FText.append(bytes.substr(position, plainEnd - position));
                    position = plainEnd;
                }
            }
        } else {
            // The plain bytes up to the next delimiter, quote or line end are copied whole.
            const std::size_t plainEnd = PlainRunEnd(bytes, position);
            table.FText.append(bytes.substr(position, plainEnd - position));
            position = plainEnd;
        }
    }
    if (rowOpen) {
        table.FCellEnds.push_back(table.FText.size());
    }
    return table;
}
