/*
 * Turns a header click into sort criteria, starting from the model's present ones so that Ctrl can
 * change one column and keep the others.
 */
#include "mainwindow/header_click.h"

#include "list/stock_columns.h"

void HeaderClick(StockListModel& model, int column, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers) {
    if (column < 0 || column >= kStockColumnCount || button != Qt::LeftButton) {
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
