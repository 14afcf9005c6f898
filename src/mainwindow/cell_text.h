#pragma once

#include "store/ustock_model.h"

#include <string>
#include <string_view>

// The notes on one line: every CR LF, then every lone CR, then every lone LF becomes ", ".
std::string FlattenNotes(std::string_view notes);

// Compares FlattenNotes(a) with FlattenNotes(b) byte by byte (unsigned) without building
// either text, so a sort on the Notes column allocates nothing per comparison.
int CompareFlattenedNotes(std::string_view a, std::string_view b);

// A quantity in the general number form with `decimalSeparator` (UTF-8) between the whole
// units and the fraction: 5, 2.5, 0.0001, -1.25.
std::string QuantityText(std::int64_t tenThousandths, std::string_view decimalSeparator);

// The text the grid shows for the record in the column with that index (UTF-8); empty for an
// index outside the ten columns.
std::string CellText(const TOrmStock& record, int column, std::string_view decimalSeparator);
