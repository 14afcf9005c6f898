#include "labels/code39.h"

#include "common/code39_characters.h"
#include "labels/round_half_even.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Bar, space, bar, ... nine elements per character, '1' marking a wide one, in the order of
// kCode39Characters.
constexpr std::array<const char*, 44> kPatterns = {{
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010010100", "010101000", "010100010",
    "010001010", "000101010",
}};
static_assert(kPatterns.size() == kCode39Characters.size());

// The characters in the order of their check values, 0 to 42.
const QString kCheckValues = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");

constexpr double kSmallestRatio = 2.0;
constexpr double kLargestRatio = 3.0;

// The pattern of a character Code 39 holds ("*" included).
const char* Pattern(char character) {
    return kPatterns[kCode39Characters.find(character)];
}

// Appends one character's bars starting at `position`; returns the position after its last
// element.
int AppendCharacter(const char* pattern, int position, int wide, std::vector<Code39Bar>& bars) {
    for (int element = 0; element < 9; ++element) {
        const int width = pattern[element] == '1' ? wide : 1;
        if (element % 2 == 0) {
            bars.push_back({position, width});
        }
        position += width;
    }
    return position;
}

} // namespace

int Code39WideUnits(double wideBarRatio) {
    // A ratio that is no number (stock-cli reads "nan" as one) draws as the default, the largest.
    const double ratio = std::isnan(wideBarRatio) ? kLargestRatio : wideBarRatio;
    return static_cast<int>(RoundHalfEven(std::clamp(ratio, kSmallestRatio, kLargestRatio)));
}

Code39Symbol BuildCode39(const QString& text, double wideBarRatio, bool checkCharacter) {
    Code39Symbol symbol;
    for (const QChar character : text) {
        // The store finds serial numbers whatever their case, so a capital scans as well.
        if (const char encoded = Code39Encoded(character.unicode())) {
            symbol.Characters += QLatin1Char(encoded);
        } else {
            symbol.Lost += character;
        }
    }
    if (checkCharacter && !symbol.Characters.isEmpty()) {
        int sum = 0;
        for (const QChar character : symbol.Characters) {
            sum += static_cast<int>(kCheckValues.indexOf(character));
        }
        symbol.Check = kCheckValues[sum % kCheckValues.size()];
    }
    const int wide = Code39WideUnits(wideBarRatio);
    const QString framed = QLatin1Char('*') + symbol.Characters + symbol.Check + QLatin1Char('*');
    int position = 0;
    for (const QChar character : framed) {
        if (position > 0) {
            ++position;
        }
        position = AppendCharacter(Pattern(static_cast<char>(character.unicode())), position, wide,
                                   symbol.Bars);
    }
    symbol.Units = position;
    return symbol;
}
