/*
 * Checks FormatQuantity against a table of counts of ten-thousandths and the exact text each
 * gives, with a point or a comma as the decimal separator.
 */
#include "common/quantity_format.h"

#include <gtest/gtest.h>

TEST(QuantityFormat, GivesTheShortestGeneralForm) {
    const struct {
        std::int64_t tenThousandths;
        char separator;
        const char* text;
    } cases[] = {
        {0, '.', "0"},
        {100000, '.', "10"},
        {1200000, '.', "120"},
        {15000, '.', "1.5"},
        {15000, ',', "1,5"},
        {1250, '.', "0.125"},
        {1, '.', "0.0001"},
        {1, ',', "0,0001"},
        {-10000, '.', "-1"},
        {-25000, ',', "-2,5"},
        {12345, '.', "1.2345"},
        {123456789012345, '.', "12345678901.2345"},
        // Past 15 significant digits the value is rounded, as a double would print it.
        {1234567890123456, '.', "123456789012.346"},
        {99999999999999999, '.', "10000000000000"},
        {INT64_MIN, '.', "-922337203685478"},
    };
    // 1234567890123456 stands for 123456789012.3456, sixteen digits, so the last two decimals
    // round to give .346. INT64_MIN is in the table because its magnitude does not fit a signed
    // 64-bit integer.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatQuantity(c.tenThousandths, c.separator), c.text) << c.tenThousandths;
    }
}
