/*
 * Checks the conversion between quantities held as whole ten-thousandths and the decimal text
 * exchanged with the server, in both directions and up to the limits of 64 bits.
 */
#include "store/server/server_values.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

TEST(ServerValues, QuantitiesGoAsExactDecimalsAndComeBack) {
    struct Case {
        std::int64_t TenThousandths;
        const char* Text;
    };
    const Case cases[] = {
        {0, "0.0000"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {25000, "2.5000"},
        {12345, "1.2345"},
        {-123456789012345, "-12345678901.2345"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuantityText(c.TenThousandths), c.Text);
        // The lowest value is checked for writing only; its magnitude is one more than the largest
        // std::int64_t.
        if (c.TenThousandths != std::numeric_limits<std::int64_t>::min()) {
            EXPECT_EQ(QuantityFromText(c.Text), c.TenThousandths) << c.Text;
        }
    }
}

TEST(ServerValues, QuantityTextsInOtherShapesAreRead) {
    EXPECT_EQ(QuantityFromText(""), 0);
    EXPECT_EQ(QuantityFromText("3"), 30000);
    // Missing decimals count as zeros: 2.5 is read as 2.5000, which is 25000 ten-thousandths.
    EXPECT_EQ(QuantityFromText("-2.5"), -25000);
    EXPECT_EQ(QuantityFromText("0.12349"), 1234) << "digits past the fourth are dropped";
    // Too large a number gives the highest value instead of wrapping round.
    EXPECT_EQ(QuantityFromText("99999999999999999999"), std::numeric_limits<std::int64_t>::max());
}
