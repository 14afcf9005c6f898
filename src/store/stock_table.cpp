/*
 * Turns kStockTableColumns into name lists, read indexes and the columns an update has to write,
 * all in that table's order, so ReadIndex fits the list ReadColumnList builds.
 */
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
    // The column must be an element of kStockTableColumns itself, not a copy, since its address
    // gives the position: SerialNo, at 0, reads at 1, after the ID.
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

std::vector<const StockTableColumn*> ChangedColumns(const TOrmStock& before,
                                                    const TOrmStock& after) {
    std::vector<const StockTableColumn*> changed;
    for (const auto& column : kStockTableColumns) {
        // Flag is dereferenced for flag columns only, as it is null for the other kinds.
        const bool same =
            column.Kind == ColumnKind::Text   ? before.Text(column.Text) == after.Text(column.Text)
            : column.Kind == ColumnKind::Flag ? before.*column.Flag == after.*column.Flag
                                              : before.Quantity == after.Quantity;
        if (!same) {
            changed.push_back(&column);
        }
    }
    return changed;
}
