#pragma once

#include "store/stock_column_description.h"

#include <string_view>

// The columns of the stock CSV file: the rows of the column description that name one.
namespace StockCsvColumn {
constexpr bool InFile(const StockColumnDescription& column) {
    return !column.CsvName.empty();
}
constexpr bool IsImported(const StockColumnDescription& column) {
    return column.Imported;
}

// In the order the export writes them.
inline constexpr auto kColumns = SelectStockColumns<InFile>();
// The columns the import reads, in the same order.
inline constexpr auto kImported = SelectStockColumns<IsImported>();
// The import fills a new item's texts, and so reads only columns of the file that item has.
static_assert([] {
    for (const auto* column : kImported) {
        if (!InFile(*column) || column->ItemText == nullptr) {
            return false;
        }
    }
    return true;
}());
} // namespace StockCsvColumn
