#include "store/stock_table.h"

const StockTableColumn* FindStockTableColumn(std::string_view name) {
    for (const auto& column : kStockTableColumns) {
        if (column.Name == name) {
            return &column;
        }
    }
    return nullptr;
}

int ReadIndex(const StockTableColumn& column) {
    return static_cast<int>(&column - kStockTableColumns.data()) + 1;
}

std::string StoredColumnList() {
    std::string list;
    for (const auto& column : kStockTableColumns) {
        list += (list.empty() ? "" : ", ") + std::string(column.Name);
    }
    return list;
}

std::string ReadColumnList() {
    return "ID, " + StoredColumnList();
}
