#pragma once

#include "store/ustock_model.h"

#include <string>
#include <vector>

// One row of a count's list: an item with how often it was counted, or, without an item, the
// text of a scan that named none.
struct CountedRow {
    const TOrmStock* Record = nullptr;
    std::string UnknownText;
    int Count = 0;
};

// The name of the column a count's CSV file adds to the stock CSV file's.
inline constexpr const char* kCountColumn = "Count";

// Writes the rows to a new CSV file at `path` in the stock export's format with the column
// "Count" last; an unknown scan's row holds its text as the serial number and nothing else but
// its count. The file appears complete or not at all; an existing file is left alone. Throws
// LayerError.
void ExportCountedCsv(const std::vector<CountedRow>& rows, char decimalSeparator,
                      const std::string& path);
