#pragma once

#include "common/ini_file.h"

#include "list/stock_columns.h"

#include <array>
#include <string>

// The logical column index shown at each visual position, leftmost first. The window reads it
// from its header as logicalIndex(position) and applies one by moving, for each position p
// from the first on, the column arrangement[p] there with moveSection(visualIndex(column), p).
using ColumnArrangement = std::array<int, kStockColumnCount>;

// The file that keeps the column order between runs, in the working directory.
constexpr const char* ColumnOrderFileName = kSettingsFileName;
constexpr const char* ColumnOrderSection = "ColumnOrder";

// The arrangement the form declares, before the saved order is restored: each column at its
// declared position in the column description (Quantity stands after Local Description).
ColumnArrangement DeclaredColumnArrangement();

// Moves each column to its target position, in ascending order of target (ties by column
// index), each move taking the column out and putting it at the target as
// QHeaderView::moveSection does. Targets outside the positions must already be clamped.
ColumnArrangement ArrangeColumns(ColumnArrangement start,
                                 const std::array<int, kStockColumnCount>& targets);

// Restores the saved order onto `start`: each column's target is the integer under its
// index's key in section "ColumnOrder", the index itself when missing or not an integer, and
// the last position when negative or past the last one. A missing file gives each column its
// own index as target. Throws LayerError when the file cannot be read.
ColumnArrangement LoadColumnOrder(const std::string& fileName, const ColumnArrangement& start);

// Writes each column's position under its index's key, keeping the rest of the file.
// `arrangement` holds each column index once, as a header gives it. Throws LayerError when the file
// cannot be read or written; the file is then unchanged.
void SaveColumnOrder(const std::string& fileName, const ColumnArrangement& arrangement);
