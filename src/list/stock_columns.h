#pragma once

#include "store/stock_column_description.h"
#include "store/ustock_model.h"

#include <string_view>

// The grid's view of the column description (store/stock_column_description.h): the columns
// by their StockColumn index.

// The header caption of a column ("ID", "Serial No.", ...).
const char* StockColumnCaption(int column);
// The column's width in pixels as the grid starts.
int StockColumnWidth(int column);
// Whether the column is centred; the others are left-aligned.
bool IsStockColumnCentred(int column);

// The columns that show one of the record's texts as stored: every text but the notes, whose
// lines the grid joins into one.
constexpr bool IsStoredTextColumn(int column) {
    const StockColumnDescription* description = GridColumn(column);
    return description != nullptr && description->Value == StockValue::Text && column != colNotes;
}
// The record's text of such a column; empty for every other column.
inline std::string_view StoredText(const TOrmStock& record, int column) {
    return IsStoredTextColumn(column) ? record.Text(GridColumn(column)->Text) : std::string_view();
}
