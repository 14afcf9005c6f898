#pragma once

#include <QStyledItemDelegate>

// Paints a cell of the stock grid as the style's own item painting does for a text cell
// (panel, selection, text aligned, elided when too wide), but lays a text that fits out once
// instead of once to measure, once to elide and once to draw, and of a text that does not fit
// only the part near the cell's end; the cells it cannot paint so (other scripts, the focus
// frame) it leaves to the style. A screen of the grid is repainted after
// every keystroke of the filter, and shaping its texts was most of that.
class StockCellPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
