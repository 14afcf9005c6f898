#include "csv/special_bytes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t WordAt(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit is set in every byte of the word that equals `c`, and possibly in bytes above
// one that does (a borrow runs upwards), so the lowest set bit marks the first match exactly.
std::uint64_t BytesEqual(std::uint64_t word, char c) {
    const std::uint64_t differences = word ^ (kEveryByte * static_cast<unsigned char>(c));
    return (differences - kEveryByte) & ~differences & kHighBits;
}

template <char... Specials> const char* FindFirstOf(const char* position, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - position >= 8; position += 8) {
            const std::uint64_t word = WordAt(position);
            const std::uint64_t found = (BytesEqual(word, Specials) | ...);
            if (found != 0) {
                return position + std::countr_zero(found) / 8;
            }
        }
    }
    return std::find_if(position, end, [](char c) { return ((c == Specials) || ...); });
}

} // namespace

const char* FindCsvSpecial(const char* position, const char* end) {
    return FindFirstOf<kCsvDelimiter, kCsvQuote, '\r', '\n'>(position, end);
}

const char* FindQuoteOrLineBreak(const char* position, const char* end) {
    return FindFirstOf<kCsvQuote, '\r', '\n'>(position, end);
}
