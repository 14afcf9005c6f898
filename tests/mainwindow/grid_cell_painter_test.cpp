#include "list/stock_columns.h"
#include "list/stock_list_model.h"
#include "mainwindow/stock_cell_painter.h"
#include "mainwindow/stock_grid.h"

#include "list/list_test_records.h"

#include <QApplication>
#include <QImage>
#include <QStyledItemDelegate>
#include <gtest/gtest.h>

namespace {

// The grid's screen as painted by its own cell painter and by the style's item painting.
struct TwoPaintings {
    QImage Ours;
    QImage Styles;
};

TwoPaintings PaintBothWays(const TOrmStockList& records, const QFont& font,
                           const std::vector<int>& selectedRows) {
    TSortList sortList;
    StockListModel model(sortList);
    model.SetRecords(&records);
    StockGrid grid;
    grid.setFont(font);
    grid.setModel(&model);
    grid.resize(1000, 200);
    for (int column = 0; column < kStockColumnCount; ++column) {
        grid.setColumnWidth(column, 30 + 14 * column);
    }
    for (const int row : selectedRows) {
        grid.selectionModel()->select(model.index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    grid.setCurrentIndex(model.index(selectedRows.empty() ? 0 : selectedRows.back(), 2));
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    QApplication::processEvents();
    TwoPaintings paintings;
    paintings.Ours = grid.viewport()->grab().toImage();
    QStyledItemDelegate stylesOwn;
    grid.setItemDelegate(&stylesOwn);
    paintings.Styles = grid.viewport()->grab().toImage();
    grid.setItemDelegate(nullptr);
    return paintings;
}

} // namespace

// Every cell looks exactly as the style paints it: texts that fit, texts elided at their end
// (long notes among them), centred columns, empty cells, texts of other scripts and right to
// left, selected rows and the current cell's focus frame, in three fonts.
TEST(StockCellPainter, PaintsEveryCellAsTheStyleItselfWould) {
    const std::string longNotes(300, 'n');
    const TOrmStockList records = MakeStockList({
        {.ID = 1, .SerialNo = "S1", .MaterialNo = "M", .Technology = "Tech-1", .Notes = "short"},
        {.ID = 22,
         .SerialNo = "A VERY LONG SERIAL NUMBER",
         .Technology = "Tech-2",
         .Notes = longNotes,
         .Quantity = 123456789},
        {.ID = 333, .SerialNo = "", .MaterialNo = "Prüfung Ωμέγα Лагер", .Notes = "a\r\nb"},
        {.ID = 4444,
         .SerialNo = "مرحبا بالعالم",
         .MaterialNo = "混合文字テキスト",
         .Technology = "office fluff",
         .IsActive = false},
        {.ID = 55555,
         .SerialNo = "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
         .MaterialNo = "WWWWWWWWWW",
         .Notes = std::string(40, ' ') + "tail"},
    });
    QFont small = QApplication::font();
    QFont large = small;
    large.setPointSizeF(small.pointSizeF() * 1.6);
    // Characters narrower than two pixels: more of them fit than the painter first lays out.
    QFont tiny = small;
    tiny.setPixelSize(3);
    for (const QFont& font : {small, large, tiny}) {
        for (const std::vector<int>& selected : {std::vector<int>{}, std::vector<int>{1, 3}}) {
            const TwoPaintings paintings = PaintBothWays(records, font, selected);
            ASSERT_FALSE(paintings.Ours.isNull());
            EXPECT_TRUE(paintings.Ours == paintings.Styles)
                << "font " << font.pixelSize() << " px / " << font.pointSizeF() << " pt, "
                << selected.size() << " rows selected";
        }
    }
}
