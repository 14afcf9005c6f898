#pragma once

#include "store/stock_column_description.h"
#include "store/ustock_model.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a stored column holds. Each store maps a kind to its own column type.
enum class ColumnKind : std::uint8_t {
    // One of the record's seven texts, compared and sorted with SYSTEMNOCASE.
    Text,
    // A flag stored as the integer 0 or 1.
    Flag,
    // The quantity, stored in whole units with a fraction.
    Quantity,
};

// One stored column of the stock table. A column that is missing from an older table is
// added with no default, so its old rows read as empty texts, false flags and quantity 0.
struct StockTableColumn {
    std::string_view Name;
    ColumnKind Kind;
    // The record's text a text column holds.
    TOrmStock::TextField Text = TOrmStock::txSerialNo;
    // The record's flag a flag column holds.
    bool TOrmStock::*Flag = nullptr;
};

// What the stored column of a description's row holds.
constexpr ColumnKind StoredKind(StockValue value) {
    return value == StockValue::Text   ? ColumnKind::Text
           : value == StockValue::Flag ? ColumnKind::Flag
                                       : ColumnKind::Quantity;
}

// The stored columns in field order: every row of the column description but the key. A read
// statement selects the ID first and then these, so a column's read index is its position here
// plus one.
constexpr bool IsStoredColumn(const StockColumnDescription& column) {
    return column.Value != StockValue::ID;
}
inline constexpr auto kStockTableColumns = [] {
    constexpr auto stored = SelectStockColumns<IsStoredColumn>();
    std::array<StockTableColumn, stored.size()> columns{};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        columns.at(i) = {stored.at(i)->Name, StoredKind(stored.at(i)->Value), stored.at(i)->Text,
                         stored.at(i)->Flag};
    }
    return columns;
}();

// The texts come first, in the record's order of them.
static_assert(kStockTableColumns[TOrmStock::kTextCount - 1].Kind == ColumnKind::Text &&
              kStockTableColumns[TOrmStock::kTextCount].Kind != ColumnKind::Text);

// The column of that name (exact spelling), or null.
const StockTableColumn* FindStockTableColumn(std::string_view name);

// The read index of a column: its place in the columns a read statement selects.
int ReadIndex(const StockTableColumn& column);

// The stored columns in which the two records differ, texts byte for byte, in table order:
// what an update of `before` to `after` writes, so that a field it leaves alone keeps the value
// as stored (a quantity finer than four decimals or beyond the record's range, a missing flag).
std::vector<const StockTableColumn*> ChangedColumns(const TOrmStock& before,
                                                    const TOrmStock& after);

// "ID, SerialNo, ..., Quantity": what a read statement selects.
std::string ReadColumnList();
// "SerialNo, ..., Quantity": the stored columns an insert names.
std::string StoredColumnList();
