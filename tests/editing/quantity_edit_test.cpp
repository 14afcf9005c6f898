/*
 * Checks how quantities turn into text and back, first in the two plain functions and then in the
 * edit control under simulated key presses. A quantity is a 64-bit integer counting
 * ten-thousandths, so 12345 stands for 1.2345. The format table serves two tests, one for the
 * exact text and one for reading that text back unchanged. The parse tables then cover rounding,
 * range and separators, which the format table cannot reach because it holds only well-formed
 * text.
 */
#include "editing/quantity_edit.h"

#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The two locales swap the roles of comma and point. They are passed explicitly, so the results do
// not depend on the default locale of the machine.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

struct FormatCase {
    std::int64_t Value;
    const char* English;
    const char* German;
};

// Trailing zeros of the fraction are dropped: 25000 gives 2.5 and 10000 gives 1, without a decimal
// sign. The last row matters because the magnitude of kMin does not fit into a signed 64-bit
// integer, so a formatter that simply negated the value would overflow.
const FormatCase kFormatCases[] = {
    {0, "0", "0"},
    {1, "0.0001", "0,0001"},
    {10000, "1", "1"},
    {12345, "1.2345", "1,2345"},
    {25000, "2.5", "2,5"},
    {-5000, "-0.5", "-0,5"},
    {9990000, "999", "999"},
    {12345678, "1,234.5678", "1.234,5678"},
    {1234567890000, "123,456,789", "123.456.789"},
    {kMax, "922,337,203,685,477.5807", "922.337.203.685.477,5807"},
    {kMin, "-922,337,203,685,477.5808", "-922.337.203.685.477,5808"},
};

TEST(QuantityTextTest, FormatsGroupedWithUpToFourDecimals) {
    for (const auto& c : kFormatCases) {
        EXPECT_EQ(FormatQuantityText(c.Value, kEnglish), QString::fromLatin1(c.English)) << c.Value;
        EXPECT_EQ(FormatQuantityText(c.Value, kGerman), QString::fromLatin1(c.German)) << c.Value;
    }
}

TEST(QuantityTextTest, ReadsBackEveryFormattedValueUnchanged) {
    for (const auto& c : kFormatCases) {
        for (const QLocale& locale : {kEnglish, kGerman}) {
            EXPECT_EQ(ParseQuantityText(FormatQuantityText(c.Value, locale), locale), c.Value)
                << c.Value << " in " << locale.name().toStdString();
        }
    }
}

struct ParseCase {
    const char* Text;
    std::optional<std::int64_t> Expected;
};

TEST(QuantityTextTest, RoundsTypedDecimalsToFourTiesToEven) {
    // Digits past the fourth decimal round to the nearest ten-thousandth, and an exact half goes
    // to the even neighbour: 0.00015 is 1.5 units and gives 2, 0.00025 is 2.5 units and also gives
    // 2. In 0.000050001 the far digits lift the value above the half, so it gives 1; they must not
    // be cut off before rounding.
    const ParseCase cases[] = {
        {"1.2345", 12345},
        {"  7 ", 70000},
        {".5", 5000},
        {"5.", 50000},
        {"+3", 30000},
        {"1,234.5", 12345000},
        {"0.00004", 0},
        {"0.00005", 0},
        {"0.000050001", 1},
        {"0.00015", 2},
        {"0.00025", 2},
        {"0.00026", 3},
        {"-0.00015", -2},
        {"2.99995", 30000},
        {"1.23456789", 12346},
        {"922337203685477.5807", kMax},
        {"922337203685477.58074", kMax},
        {"-922337203685477.5808", kMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseQuantityText(QString::fromLatin1(c.Text), kEnglish), c.Expected) << c.Text;
    }
}

TEST(QuantityTextTest, RefusesWhatIsNotANumberInRange) {
    // The range is checked after rounding. 922337203685477.58075 ends in half a unit above kMax,
    // whose last digit is odd, so the tie goes up and out of range, while the same number ending
    // in 58074 rounds down to kMax and is accepted.
    for (const char* text :
         {"", "-", ".", "abc", "1.2.3", "1e5", "12a", "922337203685477.5808",
          "922337203685477.58075", "-922337203685477.5809", "99999999999999999999"}) {
        EXPECT_EQ(ParseQuantityText(QString::fromLatin1(text), kEnglish), std::nullopt) << text;
    }
}

// A group separator counts only where it groups three digits left of the decimal point;
// elsewhere a lone one is the decimal sign, and with another separator the text is no number.
TEST(QuantityTextTest, ASeparatorThatGroupsNoThousandsIsTheDecimalSignOrRefused) {
    struct SeparatorCase {
        const char* English;
        const char* German;
        std::optional<std::int64_t> Expected;
    };
    // Each German text is the English one with comma and point exchanged, so both share one
    // expected value. In 1234,567 four digits stand before the comma, so it cannot group and is
    // read as the decimal sign, giving 12345670.
    const SeparatorCase cases[] = {
        {"12,345.5", "12.345,5", 123455000},
        {"1,234,567", "1.234.567", 12345670000},
        {"1,5", "1.5", 15000},
        {"1,50", "1.50", 15000},
        {"1,2345", "1.2345", 12345},
        {"-1,5", "-1.5", -15000},
        {",5", ".5", 5000},
        {"1,", "1.", 10000},
        {"1234,567", "1234.567", 12345670},
        {"1,5,0", "1.5.0", std::nullopt},
        {"1,5.5", "1.5,5", std::nullopt},
        {"12,34.5", "12.34,5", std::nullopt},
        {"1234,567.5", "1234.567,5", std::nullopt},
        {"1,234,56", "1.234.56", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseQuantityText(QString::fromLatin1(c.English), kEnglish), c.Expected)
            << c.English;
        EXPECT_EQ(ParseQuantityText(QString::fromLatin1(c.German), kGerman), c.Expected)
            << c.German;
    }
}

// A space of any of the three kinds groups thousands in every locale, only where it stands
// before three digits, and never together with the locale's own group separator.
TEST(QuantityTextTest, ASpaceGroupsThousandsOnly) {
    struct SpaceCase {
        const char16_t* English;
        const char16_t* German;
        std::optional<std::int64_t> Expected;
    };
    // Unlike a lone comma or point, a misplaced space never becomes the decimal sign. Even 1234
    // 567 is refused, although three digits follow the space, because four stand before it.
    const SpaceCase cases[] = {
        {u"12 345", u"12 345", 123450000},
        {u"12\u00A0345.5", u"12\u00A0345,5", 123455000},
        {u"1\u202F234\u202F567", u"1\u202F234\u202F567", 12345670000},
        {u"-1 234", u"-1 234", -12340000},
        {u"12 34", u"12 34", std::nullopt},
        {u"1 5", u"1 5", std::nullopt},
        {u"1234 567", u"1234 567", std::nullopt},
        {u"1 234,567", u"1 234.567", std::nullopt},
        {u"1.234 5", u"1,234 5", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString english = QString::fromUtf16(c.English);
        const QString german = QString::fromUtf16(c.German);
        EXPECT_EQ(ParseQuantityText(english, kEnglish), c.Expected) << english.toStdString();
        EXPECT_EQ(ParseQuantityText(german, kGerman), c.Expected) << german.toStdString();
    }
}

TEST(QuantityTextTest, FollowsTheLocaleSeparators) {
    EXPECT_EQ(ParseQuantityText(QStringLiteral("1.234,5"), kGerman), 12345000);
    EXPECT_EQ(ParseQuantityText(QStringLiteral("0,00015"), kGerman), 2);
}

TEST(QuantityEditTest, KeepsWhatItShowsAndTakesOnlyNumericKeys) {
    QuantityEdit edit;
    edit.setLocale(kEnglish);
    edit.SetQuantity(12345);
    EXPECT_EQ(edit.text(), QStringLiteral("1.2345"));
    EXPECT_EQ(edit.Quantity(), 12345);

    // Keys that cannot belong to a number are dropped one by one, and the rest stays as typed: the
    // final zero of -12.50 is still there.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("x-1a2.50z"));
    EXPECT_EQ(edit.text(), QStringLiteral("-12.50"));
    EXPECT_EQ(edit.Quantity(), -125000);

    // The control takes an empty text as 0, whereas ParseQuantityText refuses one.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Quantity(), 0);
    EXPECT_TRUE(edit.IsReadable());

    QTest::keyClicks(&edit, QStringLiteral("1,5"));
    EXPECT_EQ(edit.Quantity(), 15000);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("1.5")) << "shown as it was read";

    // Every key here is allowed by itself; only the whole text is no number. Filtering keys is
    // therefore not enough, and IsReadable has to tell this state from a real quantity.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1,5.5"));
    EXPECT_EQ(edit.text(), QStringLiteral("1,5.5")) << "kept to be mended";
    EXPECT_FALSE(edit.IsReadable());
}

// Typed key by key, a number grouped with spaces is kept whole and reads as typed; the hint
// says how to type a number until it reads, and that an emptied edit stores 0.
TEST(QuantityEditTest, TakesSpaceGroupedDigitsAndHintsWhileUnreadable) {
    for (const QLocale& locale : {kEnglish, kGerman}) {
        SCOPED_TRACE(locale.name().toStdString());
        QuantityEdit edit;
        edit.setLocale(locale);
        edit.SetQuantity(10000);
        EXPECT_EQ(edit.Hint(), QString());
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        EXPECT_EQ(edit.Hint(), QStringLiteral("empty means 0"));
        EXPECT_TRUE(edit.IsReadable());
        // While a grouped number is being typed it passes through texts that do not read. The
        // control must keep 12 34 as it is, so that the next digit can complete it to 12 345.
        QTest::keyClicks(&edit, QStringLiteral("12 34"));
        EXPECT_FALSE(edit.IsReadable());
        // The example number, 12345.5, shows both the group separator and the decimal sign of the
        // locale.
        EXPECT_EQ(
            edit.Hint(),
            QStringLiteral("Type a number like %1").arg(FormatQuantityText(123455000, locale)));
        QTest::keyClicks(&edit, QStringLiteral("5"));
        EXPECT_EQ(edit.text(), QStringLiteral("12 345"));
        EXPECT_EQ(edit.Quantity(), 123450000);
        EXPECT_EQ(edit.Hint(), QString());
    }
}

} // namespace
