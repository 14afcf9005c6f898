#include "store/system_nocase.h"

#include <gtest/gtest.h>
#include <string>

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
