#pragma once

#include <cstdint>
#include <string>

// Formats a quantity held as ten-thousandths in the general number form: the shortest
// decimal form with at most 15 significant digits, no thousands separators, no exponent,
// no trailing fraction zeros, no separator for whole numbers, "-" for negative values.
std::string FormatQuantity(std::int64_t tenThousandths, char decimalSeparator);
