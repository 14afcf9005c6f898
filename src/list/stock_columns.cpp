#include "list/stock_columns.h"

namespace {

struct ColumnInfo {
    const char* Caption;
    int Width;
};

constexpr ColumnInfo kColumns[kStockColumnCount] = {
    {"ID", 50},      {"Serial No.", 150},        {"Material No.", 150},    {"Technology", 100},
    {"Module", 150}, {"Local Description", 200}, {"DOP Description", 200}, {"Active", 50},
    {"Notes", 250},  {"Quantity", 90},
};

bool IsColumn(int column) {
    return column >= 0 && column < kStockColumnCount;
}

} // namespace

const char* StockColumnCaption(int column) {
    return IsColumn(column) ? kColumns[column].Caption : "";
}

int StockColumnWidth(int column) {
    return IsColumn(column) ? kColumns[column].Width : 0;
}

bool IsStockColumnCentred(int column) {
    return column == colActive;
}

std::string_view StoredText(const TOrmStock& record, int column) {
    // The stored text columns stand in the grid in the record's order of its texts.
    static_assert(colDOPDescr - colSerialNo == TOrmStock::txDOPDescr - TOrmStock::txSerialNo);
    if (!IsStoredTextColumn(column)) {
        return {};
    }
    return record.Text(
        static_cast<TOrmStock::TextField>(TOrmStock::txSerialNo + column - colSerialNo));
}
