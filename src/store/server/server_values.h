#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The texts in which the server store writes and reads the values that are not texts.

// A quantity in ten-thousandths as the exact decimal the server's numeric takes: 25000 is
// "2.5000", -1 is "-0.0001".
std::string QuantityText(std::int64_t tenThousandths);
// Ten-thousandths from a numeric as the server writes it ("2.5000", "-3"); digits past the
// fourth decimal are dropped, an empty text (a null) is 0, and values beyond the count's range
// are held at its ends.
std::int64_t QuantityFromText(std::string_view text);
// An integer the server wrote; an empty text (a null) is 0.
std::int64_t IntegerFromText(std::string_view text);
