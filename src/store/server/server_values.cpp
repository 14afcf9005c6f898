/*
 * Converts quantities and integers to and from the server's decimal texts, and rewrites the
 * question marks of an SQL condition as numbered parameters. Quantities go through integer
 * arithmetic alone, so no binary rounding creeps in.
 */
#include "store/server/server_values.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

constexpr std::int64_t kScale = 10000;
constexpr int kFractionDigits = 4;

} // namespace

std::string QuantityText(std::int64_t tenThousandths) {
    // The magnitude is taken unsigned, so the most negative count has one too.
    const std::uint64_t magnitude = tenThousandths < 0
                                        ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                        : static_cast<std::uint64_t>(tenThousandths);
    std::string fraction = std::to_string(magnitude % kScale);
    // Pads on the left to four digits: a remainder of 1 becomes "0001", without which -1 would
    // read as -0.1.
    fraction.insert(0, kFractionDigits - fraction.size(), '0');
    // The sign comes from the argument because the whole part may be 0, as in "-0.0001".
    return (tenThousandths < 0 ? "-" : "") + std::to_string(magnitude / kScale) + "." + fraction;
}

std::int64_t QuantityFromText(std::string_view text) {
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    std::uint64_t count = 0;
    // -1 means no decimal point has been met; from the point on it counts the decimals taken.
    int fractionDigits = -1;
    for (const char c : text) {
        if (c == '.') {
            fractionDigits = 0;
        } else if (c < '0' || c > '9' || fractionDigits == kFractionDigits) {
            break;
        } else {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, so the count stops at the limit instead of wrapping, and
            // stays there for further digits.
            count = count > (kLimit - digit) / 10 ? kLimit : count * 10 + digit;
            fractionDigits += fractionDigits >= 0 ? 1 : 0;
        }
    }
    // Supplies the missing decimals: "2.5" arrives as 25 with one decimal and is multiplied by ten
    // three times, to 25000.
    for (int digits = std::max(fractionDigits, 0); digits < kFractionDigits; ++digits) {
        count = count > kLimit / 10 ? kLimit : count * 10;
    }
    // The count never exceeds the int64 maximum, so negating it cannot overflow.
    const auto value = static_cast<std::int64_t>(count);
    return negative ? -value : value;
}

std::int64_t IntegerFromText(std::string_view text) {
    std::int64_t value = 0;
    // from_chars leaves the value untouched when it fails, so a text without a leading number, or
    // one out of range, gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string NumberedPlaceholders(std::string_view where) {
    return MarkedPlaceholders(where, [](int mark) { return "$" + std::to_string(mark); });
}

// Numbers the marks from 1 and leaves those inside quoted literals alone: with "$" marks, "a=? AND
// b='?' AND c=?" becomes "a=$1 AND b='?' AND c=$2". A doubled quote within a literal flips the
// state twice and so stays inside it.
std::string MarkedPlaceholders(std::string_view where,
                               const std::function<std::string(int)>& mark) {
    std::string numbered;
    numbered.reserve(where.size());
    bool quoted = false;
    int marks = 0;
    for (const char c : where) {
        if (c == '\'') {
            quoted = !quoted;
        }
        if (c == '?' && !quoted) {
            numbered += mark(++marks);
        } else {
            numbered += c;
        }
    }
    return numbered;
}
