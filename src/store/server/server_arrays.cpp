/*
 * Encodes elements as they are added and counts them in FCount; Bytes then writes the header,
 * which needs the final count, and appends them. The factory sets the one element type the header
 * names, so the Add calls must be those of that type.
 */
#include "store/server/server_arrays.h"

namespace {

// The server's type numbers of the element types.
constexpr std::uint32_t kText = 25;
constexpr std::uint32_t kInteger = 23;
constexpr std::uint32_t kBigInteger = 20;

// Appends a number in network byte order, as the binary form has every number.
template <typename Number> void AppendNumber(std::string& bytes, Number value) {
    // A negative value is sign-extended, but only the low bytes of Number's width are written: a
    // 32-bit -2 gives FF FF FF FE.
    const auto bits = static_cast<std::uint64_t>(value);
    for (int shift = (static_cast<int>(sizeof(Number)) - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

} // namespace

BinaryArray BinaryArray::Texts() {
    return BinaryArray(kText);
}

BinaryArray BinaryArray::Integers() {
    return BinaryArray(kInteger);
}

BinaryArray BinaryArray::BigIntegers() {
    return BinaryArray(kBigInteger);
}

void BinaryArray::AddText(std::string_view text) {
    // The length counts bytes, not characters; an empty text has length 0, while a null would have
    // -1.
    AppendNumber(FElements, static_cast<std::int32_t>(text.size()));
    FElements.append(text);
    ++FCount;
}

void BinaryArray::AddInteger(std::int32_t value) {
    AppendNumber(FElements, std::int32_t{4});
    AppendNumber(FElements, value);
    ++FCount;
}

void BinaryArray::AddBigInteger(std::int64_t value) {
    AppendNumber(FElements, std::int32_t{8});
    AppendNumber(FElements, value);
    ++FCount;
}

std::string BinaryArray::Bytes() const {
    std::string bytes;
    // Five header numbers of four bytes each make the 20.
    bytes.reserve(20 + FElements.size());
    AppendNumber(bytes, std::int32_t{1}); // dimensions
    AppendNumber(bytes, std::int32_t{0}); // no nulls
    AppendNumber(bytes, FElementType);
    AppendNumber(bytes, FCount);
    AppendNumber(bytes, std::int32_t{1}); // lower bound
    bytes += FElements;
    return bytes;
}
