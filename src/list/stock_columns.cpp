/*
 * Looks up caption, width and alignment of a grid column in its description, with an empty
 * caption, zero width and no centring where GridColumn gives null.
 */
#include "list/stock_columns.h"

const char* StockColumnCaption(int column) {
    const StockColumnDescription* description = GridColumn(column);
    return description != nullptr ? description->Grid.Caption : "";
}

int StockColumnWidth(int column) {
    const StockColumnDescription* description = GridColumn(column);
    return description != nullptr ? description->Grid.Width : 0;
}

bool IsStockColumnCentred(int column) {
    const StockColumnDescription* description = GridColumn(column);
    return description != nullptr && description->Grid.Centred;
}
