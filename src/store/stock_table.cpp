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

bool SameColumnValue(const TOrmStock& a, const TOrmStock& b, const StockTableColumn& column) {
    switch (column.Kind) {
    case ColumnKind::Text:
        return a.Text(column.Text) == b.Text(column.Text);
    case ColumnKind::Flag:
        return a.*column.Flag == b.*column.Flag;
    case ColumnKind::Quantity:
        return a.Quantity == b.Quantity;
    }
    return false;
}

std::vector<const StockTableColumn*> ChangedColumns(const TOrmStock& from, const TOrmStock& to) {
    std::vector<const StockTableColumn*> changed;
    for (const auto& column : kStockTableColumns) {
        if (!SameColumnValue(from, to, column)) {
            changed.push_back(&column);
        }
    }
    return changed;
}
