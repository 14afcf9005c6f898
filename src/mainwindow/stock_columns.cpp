/*
 * Keeps the caption and width of each stock column in one table indexed by column number, and
 * picks a column's text out of a record. A number outside the table gives an empty caption and
 * zero width.
 */
#include "mainwindow/stock_columns.h"

namespace {

struct TColumnInfo {
    const char* Caption;
    int Width;
};

// The position in this table is the column number, so rows moved here must stay in step with the
// col constants.
constexpr TColumnInfo Columns[StockColumnCount] = {
    {"ID", 50},      {"Serial No.", 150},        {"Material No.", 150},    {"Technology", 100},
    {"Module", 150}, {"Local Description", 200}, {"DOP Description", 200}, {"Active", 50},
    {"Notes", 250},  {"Quantity", 90},
};

bool IsColumn(int column) {
    return column >= 0 && column < StockColumnCount;
}

} // namespace

const char* StockColumnCaption(int column) {
    return IsColumn(column) ? Columns[column].Caption : "";
}

int StockColumnWidth(int column) {
    return IsColumn(column) ? Columns[column].Width : 0;
}

bool IsStockColumnCentred(int column) {
    return column == colActive;
}

std::string_view StoredText(const TOrmStock& record, int column) {
    switch (column) {
    case colSerialNo:
        return record.SerialNo();
    case colMaterialNo:
        return record.MaterialNo();
    case colTechnology:
        return record.Technology();
    case colModule:
        return record.Module();
    case colLocalDescr:
        return record.LocalDescr();
    case colDOPDescr:
        return record.DOPDescr();
    default:
        return {};
    }
}
