#include "csv/csv_reader.h"

#include "csv/special_bytes.h"

#include <algorithm>
#include <cstring>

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

} // namespace

std::string_view CsvRow::Cell(std::size_t column) const {
    if (column >= CellCount()) {
        return {};
    }
    const std::size_t start = column == 0 ? 0 : FCellEnds[column - 1];
    return std::string_view(FText).substr(start, FCellEnds[column] - start);
}

CsvRowReader::CsvRowReader(std::string_view bytes) : FBytes(bytes), FAtEnd(true) {}

CsvRowReader::CsvRowReader(CsvByteSource source, std::size_t pieceSize)
    : FSource(std::move(source)), FPieceSize(std::max<std::size_t>(pieceSize, 1)) {}

bool CsvRowReader::TakeMore() {
    if (FAtEnd) {
        return false;
    }
    const std::size_t unread = FFill - FPosition;
    if (FPosition > 0) {
        std::memmove(FBuffer.data(), FBuffer.data() + FPosition, unread);
        FDropped += FPosition;
        FPosition = 0;
    }
    FFill = unread;
    // A row longer than the bytes at hand doubles them, so it is parsed again only a few times.
    const std::size_t wanted = std::max(FPieceSize, unread);
    if (FBuffer.size() < unread + wanted) {
        FBuffer.resize(unread + wanted);
    }
    const std::size_t got = FSource(FBuffer.data() + unread, wanted);
    FFill += got;
    FBytes = std::string_view(FBuffer.data(), FFill);
    FAtEnd = got == 0;
    return !FAtEnd;
}

void CsvRowReader::SkipByteOrderMark() {
    FStarted = true;
    while (FBytes.size() - FPosition < kByteOrderMark.size() && TakeMore()) {
    }
    if (FBytes.substr(FPosition).starts_with(kByteOrderMark)) {
        FPosition += kByteOrderMark.size();
    }
}

bool CsvRowReader::AtEnd() {
    if (!FStarted) {
        SkipByteOrderMark();
    }
    while (FPosition >= FBytes.size()) {
        if (!TakeMore()) {
            return true;
        }
    }
    return false;
}

bool CsvRowReader::ReadRow(CsvRow& row) {
    row.FText.clear();
    row.FCellEnds.clear();
    if (AtEnd()) {
        return false;
    }
    for (;;) {
        if (const auto end = ParseRow(row)) {
            FPosition = *end;
            return true;
        }
        TakeMore();
    }
}

std::optional<std::size_t> CsvRowReader::ParseRow(CsvRow& row) const {
    row.FText.clear();
    row.FCellEnds.clear();
    const std::string_view bytes = FBytes;
    // Whether the bytes at hand tell what the CR or quote at `position` is (CR LF or a lone
    // CR, a doubled quote or a closing one): another byte follows it, or the input ends there.
    const auto known = [this, &bytes](std::size_t position) {
        return position + 1 < bytes.size() || FAtEnd;
    };
    std::size_t position = FPosition;
    while (position < bytes.size()) {
        const char c = bytes[position];
        if (c == kCsvDelimiter) {
            row.FCellEnds.push_back(row.FText.size());
            ++position;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && !known(position)) {
                return std::nullopt;
            }
            row.FCellEnds.push_back(row.FText.size());
            return position + LineEndLength(bytes, position);
        } else if (c == kCsvQuote) {
            ++position;
            bool closed = false;
            while (position < bytes.size() && !closed) {
                const char quoted = bytes[position];
                if (quoted == kCsvQuote) {
                    if (!known(position)) {
                        return std::nullopt;
                    }
                    if (position + 1 < bytes.size() && bytes[position + 1] == kCsvQuote) {
                        row.FText += kCsvQuote;
                        position += 2;
                    } else {
                        ++position;
                        closed = true;
                    }
                } else if (quoted == '\n' || quoted == '\r') {
                    if (quoted == '\r' && !known(position)) {
                        return std::nullopt;
                    }
                    row.FText += "\r\n";
                    position += LineEndLength(bytes, position);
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
    // The bytes at hand ended inside the row: only the end of the input ends it there.
    if (!FAtEnd) {
        return std::nullopt;
    }
    row.FCellEnds.push_back(row.FText.size());
    return position;
}
