#include "store/server/server_binary_rows.h"

#include "store/stock_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// The signature and flags that open a binary COPY stream; the header extension's length
// follows.
constexpr std::string_view kCopySignature("PGCOPY\n\377\r\n\0\0\0\0\0", 15);
constexpr std::int16_t kStreamEnd = -1;
constexpr auto kFieldsPerRow = static_cast<std::int16_t>(kStockTableColumns.size() + 1);
constexpr std::int32_t kNull = -1;
// A numeric's digits are base 10,000; sign words other than these two are NaN and the
// infinities.
constexpr std::uint64_t kNumericBase = 10000;
constexpr std::uint16_t kNumericPositive = 0x0000;
constexpr std::uint16_t kNumericNegative = 0x4000;

std::uint16_t Swapped(std::uint16_t bits) {
    return __builtin_bswap16(bits);
}
std::uint32_t Swapped(std::uint32_t bits) {
    return __builtin_bswap32(bits);
}
std::uint64_t Swapped(std::uint64_t bits) {
    return __builtin_bswap64(bits);
}

// Takes a number in network byte order from the front of `bytes`: one load and, on this
// side's byte order, one swap, as each row has some thirty of them.
template <typename Number> bool TakeNumber(std::string_view& bytes, Number& value) {
    static_assert(std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big);
    if (bytes.size() < sizeof(Number)) {
        return false;
    }
    std::make_unsigned_t<Number> bits = 0;
    std::memcpy(&bits, bytes.data(), sizeof bits);
    if constexpr (std::endian::native == std::endian::little) {
        bits = Swapped(bits);
    }
    value = static_cast<Number>(bits);
    bytes.remove_prefix(sizeof(Number));
    return true;
}

// An integer column of whatever width the table gives it.
bool IntegerFromBinary(std::string_view field, std::int64_t& value) {
    std::int16_t narrow = 0;
    std::int32_t middle = 0;
    switch (field.size()) {
    case sizeof(std::int16_t):
        value = TakeNumber(field, narrow) ? narrow : 0;
        return true;
    case sizeof(std::int32_t):
        value = TakeNumber(field, middle) ? middle : 0;
        return true;
    case sizeof(std::int64_t):
        return TakeNumber(field, value);
    default:
        return false;
    }
}

// Ten-thousandths from a numeric: its base-10,000 digits from the most significant down to
// that of the ten-thousandths, each step held at the count's end as the text form is read.
bool QuantityFromBinary(std::string_view field, std::int64_t& value) {
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::int16_t digits = 0;
    std::int16_t weight = 0;
    std::uint16_t sign = 0;
    std::int16_t scale = 0;
    if (!TakeNumber(field, digits) || !TakeNumber(field, weight) || !TakeNumber(field, sign) ||
        !TakeNumber(field, scale) || digits < 0 ||
        field.size() != static_cast<std::size_t>(digits) * 2) {
        return false;
    }
    value = 0;
    if (sign != kNumericPositive && sign != kNumericNegative) {
        return true;
    }
    std::uint64_t count = 0;
    for (int digit = 0; digit <= weight + 1 && count < kLimit; ++digit) {
        std::uint16_t next = 0;
        if (digit < digits && !TakeNumber(field, next)) {
            return false;
        }
        count = count > (kLimit - next) / kNumericBase ? kLimit : count * kNumericBase + next;
    }
    const auto magnitude = static_cast<std::int64_t>(count);
    value = sign == kNumericNegative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool BinaryRowReader::Read(std::string_view piece) {
    if (!FHeaderRead) {
        FInForm = FInForm && ReadHeader(piece);
    }
    while (FInForm && !piece.empty()) {
        FInForm = !FEnded && ReadRow(piece);
    }
    return FInForm;
}

bool BinaryRowReader::ReadHeader(std::string_view& piece) {
    std::uint32_t extension = 0;
    if (!piece.starts_with(kCopySignature)) {
        return false;
    }
    piece.remove_prefix(kCopySignature.size());
    if (!TakeNumber(piece, extension) || piece.size() < extension) {
        return false;
    }
    piece.remove_prefix(extension);
    FHeaderRead = true;
    return true;
}

bool BinaryRowReader::ReadRow(std::string_view& piece) {
    std::int16_t fields = 0;
    if (!TakeNumber(piece, fields)) {
        return false;
    }
    if (fields == kStreamEnd) {
        FEnded = true;
        return piece.empty();
    }
    if (fields != kFieldsPerRow) {
        return false;
    }
    TOrmStock& record = FRecords.emplace_back();
    // The texts are read in place and copied once, into the record's block; the stored local
    // description stands, whatever technology and module say.
    TOrmStock::TextViews texts;
    for (int field = 0; field < kFieldsPerRow; ++field) {
        std::int32_t length = 0;
        if (!TakeNumber(piece, length) || length < kNull ||
            piece.size() < static_cast<std::size_t>(std::max(length, 0))) {
            return false;
        }
        const std::string_view value = length == kNull
                                           ? std::string_view()
                                           : piece.substr(0, static_cast<std::size_t>(length));
        piece.remove_prefix(value.size());
        std::int64_t number = 0;
        if (field == 0) {
            if (length != kNull && !IntegerFromBinary(value, record.ID)) {
                return false;
            }
            continue;
        }
        const StockTableColumn& column = kStockTableColumns[static_cast<std::size_t>(field - 1)];
        switch (column.Kind) {
        case ColumnKind::Text:
            texts[column.Text] = value;
            break;
        case ColumnKind::Flag:
            if (length != kNull && !IntegerFromBinary(value, number)) {
                return false;
            }
            record.*column.Flag = number != 0;
            break;
        case ColumnKind::Quantity:
            if (length != kNull && !QuantityFromBinary(value, number)) {
                return false;
            }
            record.Quantity = number;
            break;
        }
    }
    record.AssignTexts(texts);
    return true;
}
