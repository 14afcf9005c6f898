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

std::string_view StoredText(const TOrmStock& record, int column) {
    if (!IsStoredTextColumn(column)) {
        return {};
    }
    return record.Text(GridColumn(column)->Text);
}
