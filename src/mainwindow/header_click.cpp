#include "mainwindow/header_click.h"

#include "mainwindow/stock_columns.h"

void HeaderClick(TStockListModel& model, int column, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers) {
    if (column < 0 || column >= StockColumnCount || button != Qt::LeftButton) {
        return;
    }
    TSortList criteria{model.SortCriteria()};
    if (modifiers.testFlag(Qt::ControlModifier)) {
        criteria.CycleColumn(column);
    } else {
        criteria.SortByColumn(column);
    }
    model.SortBy(criteria.Items);
}
