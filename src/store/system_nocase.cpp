/*
 * Gives SQLite a text order that ignores ASCII case and Latin-1 accents. SQLite calls Collate,
 * which passes both texts to CompareSystemNoCase; that decodes one character from each, folds both
 * through a table built at compile time and stops at the first difference. Malformed bytes decode
 * to values of their own, so they take part in the order too. The collation has to be registered
 * on each connection that uses it.
 */
#include "store/system_nocase.h"

#include <array>
#include <sqlite3.h>

namespace {

// A malformed byte is 0x80 or above, so the sum lies in 0xDC80 to 0xDCFF, surrogates that
// DecodeUtf8 refuses as characters.
constexpr std::uint32_t kMalformedByteBase = 0xDC00;

// The value each code point below U+0100 compares as: ASCII letters and Latin-1 letters
// folded to their upper-case base letter.
constexpr std::array<std::uint32_t, 256> MakeFoldTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t c = 0; c < 256; ++c) {
        table[c] = c;
    }
    auto range = [&table](std::uint32_t from, std::uint32_t to, std::uint32_t value) {
        for (std::uint32_t c = from; c <= to; ++c) {
            table[c] = value;
        }
    };
    for (std::uint32_t c = 'a'; c <= 'z'; ++c) {
        table[c] = c - 'a' + 'A';
    }
    range(0xC0, 0xC5, 'A');
    range(0xE0, 0xE5, 'A');
    range(0xC7, 0xC7, 'C');
    range(0xE7, 0xE7, 'C');
    range(0xC8, 0xCB, 'E');
    range(0xE8, 0xEB, 'E');
    range(0xCC, 0xCF, 'I');
    range(0xEC, 0xEF, 'I');
    range(0xD0, 0xD0, 'D');
    range(0xF0, 0xF0, 'D');
    range(0xD1, 0xD1, 'N');
    range(0xF1, 0xF1, 'N');
    // The gaps in the O ranges leave the multiplication sign 0xD7 and the division sign 0xF7 as
    // themselves.
    range(0xD2, 0xD6, 'O');
    range(0xD8, 0xD8, 'O');
    range(0xF2, 0xF6, 'O');
    range(0xF8, 0xF8, 'O');
    range(0xD9, 0xDC, 'U');
    range(0xF9, 0xFC, 'U');
    range(0xDD, 0xDD, 'Y');
    range(0xFD, 0xFD, 'Y');
    range(0xFF, 0xFF, 'Y');
    // The small ae and thorn fold to their own capitals, not to a plain ASCII letter.
    range(0xE6, 0xE6, 0xC6);
    range(0xFE, 0xFE, 0xDE);
    range(0x8A, 0x8A, 'S');
    range(0x9A, 0x9A, 'S');
    range(0x8E, 0x8E, 'Z');
    range(0x9E, 0x9E, 'Z');
    range(0x9C, 0x9C, 0x8C);
    range(0x9F, 0x9F, 'Y');
    return table;
}

constexpr auto kFoldTable = MakeFoldTable();

std::uint32_t Fold(std::uint32_t codePoint) {
    return codePoint < kFoldTable.size() ? kFoldTable[codePoint] : codePoint;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

int Collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return CompareSystemNoCase({static_cast<const char*>(a), static_cast<std::size_t>(lengthA)},
                               {static_cast<const char*>(b), static_cast<std::size_t>(lengthB)});
}

} // namespace

// The position must be below text.size(), since the lead byte is read without a check.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // The smallest code point that needs this length: C0 80 decodes to 0, below 0x80, so the
    // overlong form is refused.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        ++position;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    // A length of 0 means the byte cannot start a sequence; testing the bytes left first keeps the
    // loop inside the text.
    const bool complete = length != 0 && text.size() - position >= length;
    for (std::size_t i = 1; complete && i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[position + i]);
        if (!IsContinuation(byte)) {
            length = 0;
            break;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    const bool wellFormed = complete && length != 0 && codePoint >= minimum &&
                            codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
    if (!wellFormed) {
        // Steps over the lead byte alone, so what follows is decoded afresh: E4 41 gives 0xDCE4,
        // then 'A'.
        ++position;
        return kMalformedByteBase + lead;
    }
    position += length;
    return codePoint;
}

int CompareSystemNoCase(std::string_view a, std::string_view b) {
    std::size_t positionA = 0;
    std::size_t positionB = 0;
    while (positionA < a.size() && positionB < b.size()) {
        // The positions advance separately, since equal characters can differ in length: 'e' takes
        // one byte and U+00E9 two, yet both fold to 'E'.
        const std::uint32_t valueA = Fold(DecodeUtf8(a, positionA));
        const std::uint32_t valueB = Fold(DecodeUtf8(b, positionB));
        if (valueA != valueB) {
            return valueA < valueB ? -1 : 1;
        }
    }
    const bool endA = positionA >= a.size();
    const bool endB = positionB >= b.size();
    if (endA && endB) {
        return 0;
    }
    return endA ? -1 : 1;
}

int RegisterSystemNoCase(sqlite3* connection) {
    // Collate keeps no state, so there is no context to pass and no destructor to name.
    return sqlite3_create_collation_v2(connection, "SYSTEMNOCASE", SQLITE_UTF8, nullptr, Collate,
                                       nullptr);
}
