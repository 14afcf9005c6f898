#pragma once

#include "list/stock_list_model.h"

#include <Qt>

// A header click on the grid: ignored beside the columns (-1) and for any but the left button;
// with Ctrl the column is cycled among the criteria, otherwise it becomes the only one. The
// list is then sorted by the criteria the click leaves.
void HeaderClick(StockListModel& model, int column, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers);
