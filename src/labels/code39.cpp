#include "labels/code39.h"

#include "labels/round_half_even.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Code39Pattern {
    char Character;
    // Bar, space, bar, ... nine elements; '1' marks a wide one.
    const char* Elements;
};

constexpr std::array<Code39Pattern, 44> kPatterns = {{
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"},
    {'4', "000110001"}, {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"},
    {'8', "100100100"}, {'9', "001100100"}, {'A', "100001001"}, {'B', "001001001"},
    {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"}, {'F', "001011000"},
    {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"},
    {'O', "100010010"}, {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"},
    {'S', "001000110"}, {'T', "000010110"}, {'U', "110000001"}, {'V', "011000001"},
    {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"}, {'Z', "011010000"},
    {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
}};

// The characters in the order of their check values, 0 to 42.
const QString kCheckValues = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");

constexpr double kSmallestRatio = 2.0;
constexpr double kLargestRatio = 3.0;

const Code39Pattern* FindPattern(QChar character) {
    const auto found = std::find_if(kPatterns.begin(), kPatterns.end(), [&](const auto& pattern) {
        return QChar(QLatin1Char(pattern.Character)) == character;
    });
    return found == kPatterns.end() ? nullptr : &*found;
}

// Appends one character's bars starting at `position`; returns the position after its last
// element.
int AppendCharacter(const Code39Pattern& pattern, int position, int wide,
                    std::vector<Code39Bar>& bars) {
    for (int element = 0; element < 9; ++element) {
        const int width = pattern.Elements[element] == '1' ? wide : 1;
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
        const QChar encoded = character >= QLatin1Char('a') && character <= QLatin1Char('z')
                                  ? character.toUpper()
                                  : character;
        if (encoded != QLatin1Char('*') && FindPattern(encoded) != nullptr) {
            symbol.Characters += encoded;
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
        position = AppendCharacter(*FindPattern(character), position, wide, symbol.Bars);
    }
    symbol.Units = position;
    return symbol;
}
