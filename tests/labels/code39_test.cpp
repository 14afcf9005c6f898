#include "labels/code39.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The symbol as a row of modules, one character per unit: '1' under a bar, '0' in a space.
std::string Modules(const Code39Symbol& symbol) {
    std::string modules(static_cast<std::size_t>(symbol.Units), '0');
    for (const Code39Bar& bar : symbol.Bars) {
        modules.replace(static_cast<std::size_t>(bar.Start), static_cast<std::size_t>(bar.Width),
                        static_cast<std::size_t>(bar.Width), '1');
    }
    return modules;
}

TEST(Code39, EncodesTheStandardPatternsBetweenStartAndStop) {
    // The published 2:1 module patterns of "*", "A" and "1", each followed by a narrow gap.
    const std::string start = "100101101101";
    const std::string a = "110101001011";
    const std::string one = "110100101011";
    const Code39Symbol symbol = BuildCode39(QStringLiteral("A1"), 2.0);
    EXPECT_EQ(Modules(symbol), start + "0" + a + "0" + one + "0" + start);
    EXPECT_EQ(symbol.Bars.size(), 4u * 5u);
    EXPECT_EQ(symbol.Bars.front().Start, 0);
}

TEST(Code39, EncodesLowerCaseAsCapitalsAndNamesTheCharactersItLeavesOut) {
    const struct {
        const char* Text;
        const char* Encoded;
        const char* Lost;
    } cases[] = {
        {"sn-000123", "SN-000123", ""},
        {"a1-b Z.$/+%", "A1-B Z.$/+%", ""},
        // A "*" inside would read as the end of the symbol.
        {"A*B*", "AB", "**"},
        {"Ä-100", "-100", "Ä"},
        {"x_7#y", "X7Y", "_#"},
    };
    for (const auto& test : cases) {
        const Code39Symbol symbol = BuildCode39(QString::fromUtf8(test.Text), 3.0);
        EXPECT_EQ(symbol.Characters, QString::fromUtf8(test.Encoded)) << test.Text;
        EXPECT_EQ(symbol.Lost, QString::fromUtf8(test.Lost)) << test.Text;
    }
    EXPECT_EQ(Modules(BuildCode39(QStringLiteral("x*7y"), 3.0)),
              Modules(BuildCode39(QStringLiteral("X7Y"), 3.0)));
}

TEST(Code39, SymbolWidthFollowsTheCharacterCountAndWideElement) {
    const struct {
        const char* Text;
        double Ratio;
        int Units;
    } cases[] = {
        {"A1-23", 3.0, 111}, // (5 + 2) x 15 + 6
        {"abc", 3.0, 79},    // (3 + 2) x 15 + 4: lower case is encoded as capitals
        {"Ä*", 3.0, 31},     // start and stop only
        {"", 3.0, 31},       {"A1-23", 2.0, 90}, // (5 + 2) x 12 + 6
    };
    for (const auto& test : cases) {
        EXPECT_EQ(BuildCode39(QString::fromUtf8(test.Text), test.Ratio).Units, test.Units)
            << test.Text << " at " << test.Ratio;
    }
}

TEST(Code39, WideElementIsTheLimitedRatioRoundedHalfToEven) {
    const struct {
        double Ratio;
        int Wide;
    } cases[] = {{1.0, 2}, {2.0, 2}, {2.4, 2}, {2.5, 2},
                 {2.6, 3}, {3.0, 3}, {4.0, 3}, {std::nan(""), 3}};
    for (const auto& test : cases) {
        EXPECT_EQ(Code39WideUnits(test.Ratio), test.Wide) << test.Ratio;
        const Code39Symbol symbol = BuildCode39(QString(), test.Ratio);
        EXPECT_EQ(symbol.Units, 2 * (6 + 3 * test.Wide) + 1) << test.Ratio;
    }
}

} // namespace

namespace {

TEST(Code39CheckCharacter, EndsTheDataWithTheirSumModulo43) {
    const struct {
        const char* Text;
        const char* Check;
    } cases[] = {{"CODE39", "W"}, {"SN-2", "3"}, {"ab-7", "L"}, {"%", "%"}, {"Z%", "Y"}, {"", ""}};
    for (const auto& test : cases) {
        const Code39Symbol plain = BuildCode39(QString::fromUtf8(test.Text), 3.0);
        const Code39Symbol checked = BuildCode39(QString::fromUtf8(test.Text), 3.0, true);
        EXPECT_EQ(checked.Check, QString::fromUtf8(test.Check)) << test.Text;
        EXPECT_TRUE(plain.Check.isEmpty());
        EXPECT_EQ(checked.Characters, plain.Characters) << test.Text;
        // One character more: three wide and six narrow elements and the gap before it.
        EXPECT_EQ(checked.Units, plain.Units + (checked.Check.isEmpty() ? 0 : 16)) << test.Text;
    }
}

} // namespace
