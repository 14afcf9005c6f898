#include "common/quantity_format.h"

namespace {

constexpr int kFractionDigits = 4;
constexpr int kMaxSignificantDigits = 15;

// Rounds the digit string half up so that at most kMaxSignificantDigits stay significant;
// the dropped digits become zeros. Returns the number of digits added in front by a carry.
int RoundToSignificantDigits(std::string& digits) {
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos || digits.size() - first <= kMaxSignificantDigits) {
        return 0;
    }
    const auto cut = first + kMaxSignificantDigits;
    const bool roundUp = digits[cut] >= '5';
    for (auto i = cut; i < digits.size(); ++i) {
        digits[i] = '0';
    }
    if (!roundUp) {
        return 0;
    }
    for (auto i = cut; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return 0;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return 1;
}

} // namespace

std::string FormatQuantity(std::int64_t tenThousandths, char decimalSeparator) {
    const bool negative = tenThousandths < 0;
    // Negating in unsigned arithmetic keeps the most negative value representable.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= kFractionDigits) {
        digits.insert(0, kFractionDigits + 1 - digits.size(), '0');
    }
    std::size_t integerDigits = digits.size() - kFractionDigits;
    integerDigits += RoundToSignificantDigits(digits);

    std::string integerPart = digits.substr(0, integerDigits);
    std::string fraction = digits.substr(integerDigits);
    fraction.erase(fraction.find_last_not_of('0') + 1);

    std::string text;
    if (negative && (integerPart != "0" || !fraction.empty())) {
        text += '-';
    }
    text += integerPart;
    if (!fraction.empty()) {
        text += decimalSeparator;
        text += fraction;
    }
    return text;
}
