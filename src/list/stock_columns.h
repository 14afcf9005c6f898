#pragma once

#include "store/ustock_model.h"

#include <string_view>

// The ten columns of the stock grid, by index. The index decides the cell text and the sort
// key; where a column stands on screen is its position (see column_order.h).
enum StockColumn : int {
    colID = 0,
    colSerialNo = 1,
    colMaterialNo = 2,
    colTechnology = 3,
    colModule = 4,
    colLocalDescr = 5,
    colDOPDescr = 6,
    colActive = 7,
    colNotes = 8,
    colQuantity = 9,
};

constexpr int kStockColumnCount = 10;

// The header caption of a column ("ID", "Serial No.", ...).
const char* StockColumnCaption(int column);
// The column's width in pixels as the grid starts.
int StockColumnWidth(int column);
// Only the Active column is centred; the others are left-aligned.
bool IsStockColumnCentred(int column);

// The six columns that show one of the record's texts as stored: Serial No. to DOP Description.
constexpr bool IsStoredTextColumn(int column) {
    return column >= colSerialNo && column <= colDOPDescr;
}
// The record's text of such a column; empty for every other column.
std::string_view StoredText(const TOrmStock& record, int column);
