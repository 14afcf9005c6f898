#pragma once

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

// The ten stored columns in field order; a read statement selects the ID first and then these,
// so a column's read index is its position here plus one.
inline constexpr std::array<StockTableColumn, 10> kStockTableColumns = {{
    {"SerialNo", ColumnKind::Text, TOrmStock::txSerialNo},
    {"MaterialNo", ColumnKind::Text, TOrmStock::txMaterialNo},
    {"Technology", ColumnKind::Text, TOrmStock::txTechnology},
    {"Module", ColumnKind::Text, TOrmStock::txModule},
    {"LocalDescr", ColumnKind::Text, TOrmStock::txLocalDescr},
    {"DOPDescr", ColumnKind::Text, TOrmStock::txDOPDescr},
    {"Notes", ColumnKind::Text, TOrmStock::txNotes},
    {"IsActive", ColumnKind::Flag, TOrmStock::txSerialNo, &TOrmStock::IsActive},
    {"PrintFlag", ColumnKind::Flag, TOrmStock::txSerialNo, &TOrmStock::PrintFlag},
    {"Quantity", ColumnKind::Quantity},
}};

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
