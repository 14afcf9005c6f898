#pragma once

#include "labels/page_units.h"

#include <QString>
#include <optional>

struct LabelPage;

// The text font sizes a label takes, in points: smaller is not legible, larger leaves the
// tape's height long before and only makes the label longer.
inline constexpr int kSmallestTextFontSize = 4;
inline constexpr int kLargestTextFontSize = 72;

// The longest page a PDF document may have: 200 inches, in millimetres.
inline constexpr double kLongestPdfPageMm = 200 * kMmPerInch;

// The line naming the label at `index` (from 0) of its report when it is longer than
// `longestMm`, such as `label 3, "S-1": 5,301.2 mm, longer than 5,080.0 mm`; none when it fits.
// A long serial number is shortened in the line.
std::optional<QString> LabelTooLong(const LabelPage& page, int index, double longestMm);
