#include "store/system_nocase.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

struct CollationCase {
    std::string a;
    std::string b;
    int expected; // -1: a sorts first, 0: equal, 1: b sorts first
};

} // namespace

TEST(SystemNoCase, ComparesByTheFoldTable) {
    const CollationCase cases[] = {
        {"abc", "ABC", 0},
        {"M\xC3\xBCller", "MULLER", 0}, // u with diaeresis folds to U
        {"ab", "abc", -1},              // a prefix sorts first
        {"", "", 0},
        {"", "a", -1},
        {"Stra\xC3\x9F"
         "e",
         "STRASSE", 1},              // sharp s (U+00DF) is not folded
        {"_a", "ba", 1},             // '_' (U+005F) against 'B' (U+0042)
        {"\xC3\xA6", "\xC3\x86", 0}, // ae ligature folds to its capital
        {"\xC3\xBE", "\xC3\x9E", 0}, // thorn
        {"\xC3\xBF", "y", 0},        // y with diaeresis
        {"\xC3\xB7", "\xC3\x97", 1}, // division sign and multiplication sign stay
        {"\xC2\x9C", "\xC2\x8C", 0}, // C1 controls folded like Windows-1252 oe/OE
        {"\xC2\x8A", "s", 0},
        {"\xC2\x9E", "Z", 0},
        {"\xC2\x9F", "Y", 0},
        {"\xC4\x81", "\xC4\x80", 1},              // from U+0100 up compared exactly
        {"\xC3\xA9", "\xC4\x80", -1},             // folded E (0x45) before U+0100
        {"\xE2\x82\xAC", "\xF0\x9F\x98\x80", -1}, // euro sign before an emoji
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareSystemNoCase(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CompareSystemNoCase(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(SystemNoCase, MalformedUtf8IsComparedWithoutReadingPastTheEnd) {
    // Each malformed byte stands for itself, so these are ordered consistently and nothing
    // reads beyond the given length (the strings are cut from a longer buffer).
    const std::string buffer = "\xC3\xA9\xE2\x82\xF0\x9F\x98\xFF";
    const std::string_view truncatedTwoByte(buffer.data(), 1);
    const std::string_view truncatedThreeByte(buffer.data() + 2, 2);
    const std::string_view truncatedFourByte(buffer.data() + 4, 3);
    EXPECT_EQ(CompareSystemNoCase(truncatedTwoByte, truncatedTwoByte), 0);
    EXPECT_NE(CompareSystemNoCase(truncatedTwoByte, "\xC3\xA9"), 0);
    EXPECT_NE(CompareSystemNoCase(truncatedThreeByte, truncatedFourByte), 0);
    EXPECT_EQ(Sign(CompareSystemNoCase("\xFF", "\xFE")), 1);
    EXPECT_EQ(Sign(CompareSystemNoCase("\xC0\x80", "\xC0\x81")), -1) << "overlong form";
    EXPECT_EQ(Sign(CompareSystemNoCase("\xED\xA0\x80", "a")), 1) << "encoded surrogate";

    std::size_t position = 0;
    EXPECT_EQ(DecodeUtf8(truncatedFourByte, position), 0xDC00u + 0xF0);
    EXPECT_EQ(position, 1u);
}

namespace {

std::string Utf8(std::uint32_t codePoint) {
    std::string text;
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

// The fold table written out: a to z compare as A to Z, and each range below compares as its
// one value. All others, and everything from U+0100 up, compare as themselves.
struct FoldRange {
    std::uint32_t From;
    std::uint32_t To;
    std::uint32_t Value;
};

const FoldRange kFolds[] = {
    {0xC0, 0xC5, 'A'}, {0xE0, 0xE5, 'A'},  {0xC7, 0xC7, 'C'},  {0xE7, 0xE7, 'C'}, {0xC8, 0xCB, 'E'},
    {0xE8, 0xEB, 'E'}, {0xCC, 0xCF, 'I'},  {0xEC, 0xEF, 'I'},  {0xD0, 0xD0, 'D'}, {0xF0, 0xF0, 'D'},
    {0xD1, 0xD1, 'N'}, {0xF1, 0xF1, 'N'},  {0xD2, 0xD6, 'O'},  {0xD8, 0xD8, 'O'}, {0xF2, 0xF6, 'O'},
    {0xF8, 0xF8, 'O'}, {0xD9, 0xDC, 'U'},  {0xF9, 0xFC, 'U'},  {0xDD, 0xDD, 'Y'}, {0xFD, 0xFD, 'Y'},
    {0xFF, 0xFF, 'Y'}, {0xE6, 0xE6, 0xC6}, {0xFE, 0xFE, 0xDE}, {0x8A, 0x8A, 'S'}, {0x9A, 0x9A, 'S'},
    {0x8E, 0x8E, 'Z'}, {0x9E, 0x9E, 'Z'},  {0x9C, 0x9C, 0x8C}, {0x9F, 0x9F, 'Y'},
};

std::uint32_t ExpectedFold(std::uint32_t codePoint) {
    if (codePoint >= 'a' && codePoint <= 'z') {
        return codePoint - 'a' + 'A';
    }
    for (const FoldRange& range : kFolds) {
        if (codePoint >= range.From && codePoint <= range.To) {
            return range.Value;
        }
    }
    return codePoint;
}

} // namespace

TEST(SystemNoCase, EveryCodePointUpToLatinExtendedBComparesAsTheFoldTableSays) {
    constexpr std::uint32_t kLast = 0x24F;
    std::vector<std::string> texts;
    for (std::uint32_t c = 0; c <= kLast; ++c) {
        texts.push_back(Utf8(c));
    }
    for (std::uint32_t a = 0; a <= kLast; ++a) {
        for (std::uint32_t b = 0; b <= kLast; ++b) {
            const std::int64_t expected =
                std::int64_t{ExpectedFold(a)} - std::int64_t{ExpectedFold(b)};
            const int sign = (expected > 0) - (expected < 0);
            if (Sign(CompareSystemNoCase(texts[a], texts[b])) != sign) {
                ADD_FAILURE() << std::hex << "U+" << a << " against U+" << b;
                return;
            }
        }
    }
}
