#include "csv/csv_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kDelimiter = ';';
constexpr char kQuote = '"';
constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Eight bytes of `text` from `at` as one word.
std::uint64_t WordAt(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit of every byte of the word that equals `c` is set (and possibly of bytes above
// one that does), tested on all eight bytes at once.
std::uint64_t BytesEqual(std::uint64_t word, char c) {
    const std::uint64_t differences = word ^ (kEveryByte * static_cast<unsigned char>(c));
    return (differences - kEveryByte) & ~differences & kHighBits;
}

bool IsQuotedSpecial(char c) {
    return c == kQuote || c == '\r' || c == '\n';
}

// The first quote or line break from `position`, or `end`. Whole words without one are passed
// over eight bytes at a time, as most of a long text is.
const char* FindQuotedSpecial(const char* position, const char* end) {
    for (; end - position >= 8; position += 8) {
        const std::uint64_t word = WordAt(position);
        if ((BytesEqual(word, kQuote) | BytesEqual(word, '\r') | BytesEqual(word, '\n')) != 0) {
            break;
        }
    }
    return std::find_if(position, end, IsQuotedSpecial);
}

// Whether the value holds the delimiter, the quote or a line break.
bool HoldsSpecial(std::string_view value) {
    const char* const end = value.data() + value.size();
    const char* position = value.data();
    for (; end - position >= 8; position += 8) {
        const std::uint64_t word = WordAt(position);
        if ((BytesEqual(word, kDelimiter) | BytesEqual(word, kQuote) | BytesEqual(word, '\r') |
             BytesEqual(word, '\n')) != 0) {
            return true;
        }
    }
    return std::any_of(position, end, [](char c) { return c == kDelimiter || IsQuotedSpecial(c); });
}

bool NeedsQuotes(std::string_view value) {
    if (value.empty()) {
        return false;
    }
    return IsBlank(value.front()) || IsBlank(value.back()) || HoldsSpecial(value);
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
    // The plain runs between quotes and line breaks are copied whole.
    const char* position = value.data();
    const char* const end = value.data() + value.size();
    while (position != end) {
        const char* const special = FindQuotedSpecial(position, end);
        FText.append(position, special);
        if (special == end) {
            break;
        }
        position = special + 1;
        if (*special == kQuote) {
            FText += "\"\"";
            continue;
        }
        if (*special == '\r' && position != end && *position == '\n') {
            ++position;
        }
        FText += kLineEnd;
    }
    FText += kQuote;
}

void CsvWriter::EndRow() {
    FText += kLineEnd;
    FRowHasCells = false;
}
