#include "store/server/server_copy.h"

#include "store/stock_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The signature, flags and header extension length that open every binary COPY stream, and
// the field count of -1 that ends it.
constexpr std::string_view kCopyHeader("PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19);
constexpr std::int16_t kCopyTrailer = -1;
constexpr auto kFieldsPerRow = static_cast<std::int16_t>(kStockTableColumns.size());
// A numeric's digits are base 10,000; its sign word for a negative value.
constexpr std::uint64_t kNumericBase = 10000;
constexpr std::uint16_t kNumericNegative = 0x4000;
constexpr std::int16_t kQuantityScale = 4;
// Rows are sent in pieces of about this size.
constexpr std::size_t kSendPiece = 1 << 16;

// Appends a number in network byte order, as the binary form has every number.
template <typename Number> void AppendNumber(std::string& bytes, Number value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int shift = (static_cast<int>(sizeof(Number)) - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

void AppendField(std::string& bytes, std::string_view value) {
    AppendNumber(bytes, static_cast<std::int32_t>(value.size()));
    bytes.append(value);
}

// The numeric of a count of ten-thousandths: the base-10,000 digits of its whole part, most
// significant first, then its four decimals as one more digit.
void AppendQuantity(std::string& bytes, std::int64_t tenThousandths) {
    const bool negative = tenThousandths < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    std::array<std::uint16_t, 6> whole{};
    std::size_t wholeDigits = 0;
    for (std::uint64_t rest = magnitude / kNumericBase; rest != 0; rest /= kNumericBase) {
        whole[wholeDigits++] = static_cast<std::uint16_t>(rest % kNumericBase);
    }
    const auto digits = static_cast<std::int16_t>(wholeDigits + 1);
    AppendNumber(bytes, static_cast<std::int32_t>(8 + 2 * digits));
    AppendNumber(bytes, digits);
    AppendNumber(bytes, static_cast<std::int16_t>(static_cast<int>(wholeDigits) - 1)); // weight
    AppendNumber(bytes, negative ? kNumericNegative : std::uint16_t{0});
    AppendNumber(bytes, kQuantityScale);
    std::for_each(whole.rbegin() + static_cast<std::ptrdiff_t>(whole.size() - wholeDigits),
                  whole.rend(), [&bytes](std::uint16_t digit) { AppendNumber(bytes, digit); });
    AppendNumber(bytes, static_cast<std::uint16_t>(magnitude % kNumericBase));
}

void AppendRow(std::string& bytes, const TOrmStock& record) {
    AppendNumber(bytes, kFieldsPerRow);
    for (const auto& column : kStockTableColumns) {
        switch (column.Kind) {
        case ColumnKind::Text:
            AppendField(bytes, record.Text(column.Text));
            break;
        case ColumnKind::Flag:
            AppendNumber(bytes, std::int32_t{4});
            AppendNumber(bytes, std::int32_t{record.*column.Flag ? 1 : 0});
            break;
        case ColumnKind::Quantity:
            AppendQuantity(bytes, record.Quantity);
            break;
        }
    }
}

// Sends the rows in pieces as they are written, so the server reads the first while the next
// are made. False when the connection failed.
bool SendRows(PGconn* connection, std::span<const TOrmStock> records) {
    std::string piece(kCopyHeader);
    piece.reserve(kSendPiece + kSendPiece / 2);
    for (const TOrmStock& record : records) {
        AppendRow(piece, record);
        if (piece.size() >= kSendPiece) {
            if (PQputCopyData(connection, piece.data(), static_cast<int>(piece.size())) != 1) {
                return false;
            }
            piece.clear();
        }
    }
    AppendNumber(piece, kCopyTrailer);
    return PQputCopyData(connection, piece.data(), static_cast<int>(piece.size())) == 1;
}

} // namespace

std::string BinaryCopyRows(std::span<const TOrmStock> records) {
    std::string bytes(kCopyHeader);
    for (const TOrmStock& record : records) {
        AppendRow(bytes, record);
    }
    AppendNumber(bytes, kCopyTrailer);
    return bytes;
}

ServerResults RunWithCopyIn(PGconn* connection, const std::string& sql,
                            std::span<const TOrmStock> records) {
    ServerResults results;
    if (PQsendQuery(connection, sql.c_str()) != 1) {
        results.emplace_back(nullptr, PQclear);
        return results;
    }
    for (PGresult* result = PQgetResult(connection); result != nullptr;
         result = PQgetResult(connection)) {
        if (PQresultStatus(result) != PGRES_COPY_IN) {
            results.emplace_back(result, PQclear);
            continue;
        }
        PQclear(result);
        // A stream cut short is ended with a failure, so the server stores none of it.
        const bool sent = SendRows(connection, records);
        if (PQputCopyEnd(connection, sent ? nullptr : "the rows could not be sent") != 1) {
            results.emplace_back(nullptr, PQclear);
            return results;
        }
    }
    if (results.empty()) {
        results.emplace_back(nullptr, PQclear);
    }
    return results;
}
