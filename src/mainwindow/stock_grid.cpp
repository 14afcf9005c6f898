/*
 * Sets up a read-only table view that selects whole rows, with a proxy style for the line colour
 * and a delegate for the cell text. On top of QTableView it adds typed search, measuring of header
 * widths and tooltips for texts that are cut off. The search keeps its text and a timer between
 * key presses; measuring and tooltips work from the current model, font and style alone.
 */
#include "mainwindow/stock_grid.h"

#include "mainwindow/sort_marks.h"
#include "mainwindow/stock_cell_painter.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kMinimumRowHeight = 18;
constexpr int kRowPadding = 4;

// Draws the grid lines in the button-shadow colour of the palette.
class GridLineStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Table_GridLineColor) {
            const QPalette palette = widget ? widget->palette() : QApplication::palette();
            // Qt reads this hint as a QRgb value packed into an int, hence the cast.
            return static_cast<int>(palette.color(QPalette::Dark).rgba());
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

StockGrid::StockGrid(QWidget* parent) : QTableView(parent) {
    auto* gridStyle = new GridLineStyle;
    // QWidget::setStyle does not take ownership of the style, so the grid becomes its parent and
    // deletes it.
    gridStyle->setParent(this);
    setStyle(gridStyle);
    setItemDelegate(new StockCellPainter(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A font 17 pixels high gives rows of 21; one of 12 would give 16 and is raised to 18.
    rows->setDefaultSectionSize(std::max(kMinimumRowHeight, fontMetrics().height() + kRowPadding));

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionsMovable(true);
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setSortIndicatorShown(false);
}

void StockGrid::keyboardSearch(const QString& search) {
    if (model() == nullptr || search.isEmpty()) {
        return;
    }
    // The timer is invalid until the first key. "a" and "b" typed quickly search for "ab"; after a
    // pause longer than the input interval the text starts again with just "b".
    if (!FSinceLastKey.isValid() ||
        FSinceLastKey.elapsed() > QApplication::keyboardInputInterval()) {
        FSearchText.clear();
    }
    FSearchText += search;
    FSinceLastKey.start();

    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndexList found = model()->match(model()->index(0, column), Qt::DisplayRole,
                                                 FSearchText, 1, Qt::MatchStartsWith);
    if (found.isEmpty()) {
        return;
    }
    selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    scrollTo(found.first());
}

// A model must be set before the call, as the caption comes from it. The icon is not drawn here;
// it makes the style add the mark's room to the width.
int StockGrid::CaptionAndMarkWidth(int column) const {
    const QHeaderView* header = horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = column;
    option.orientation = Qt::Horizontal;
    option.text = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    option.icon = VST_Header_Images(0);
    // Measured in bold, as the header measures a section that may be drawn highlighted.
    QFont font = header->font();
    font.setBold(true);
    option.fontMetrics = QFontMetrics(font);
    return header->style()
        ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
        .width();
}

bool StockGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QTableView::viewportEvent(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = visualRect(index);
    // The room the cell leaves its text: its width less the style's margins on both sides.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // A text exactly as wide as the room counts as fitting: with a cell of 100 and a margin of 3
    // the room is 94, so a text of 95 gets a tooltip and one of 94 does not.
    if (index.isValid() && fontMetrics().horizontalAdvance(text) > cell.width() - 2 * margin) {
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    } else {
        QToolTip::hideText();
    }
    return true;
}
