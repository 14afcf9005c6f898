// Header clicks on the grid: which clicks count, the criteria they build, the order they give
// and the marks the header then shows.

#include "list/stock_columns.h"
#include "list/stock_list_model.h"
#include "list/uSortObj.h"
#include "mainwindow/header_click.h"
#include "mainwindow/sort_marks.h"

#include "list/list_test_records.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using enum TSortState;

// A bare {1} is a plain left click on column 1, since the other two fields have defaults. Column
// -1 stands for a click beside the columns.
struct Click {
    int Column;
    bool Ctrl = false;
    Qt::MouseButton Button = Qt::LeftButton;
};

// The list is read front to back, so the comparison also covers which criterion comes first: 1
// then 3 is a different result from 3 then 1.
std::vector<Criterion> CriteriaOf(const TSortList& list) {
    std::vector<Criterion> criteria;
    for (const auto& item : list.Items) {
        criteria.push_back({item.Column(), item.State()});
    }
    return criteria;
}

// Store order 1..5. Serial numbers by bytes: A(3) AB(5) B(1) B(4) a(2).
const std::vector<RecordFields> ClickRecords = {
    {.ID = 1, .SerialNo = "B", .Technology = "t2", .Quantity = 20000},
    {.ID = 2, .SerialNo = "a", .Technology = "t1", .Quantity = -10000},
    {.ID = 3, .SerialNo = "A", .Technology = "t2", .Quantity = 0},
    {.ID = 4, .SerialNo = "B", .Technology = "t1", .Quantity = 5000},
    {.ID = 5, .SerialNo = "AB", .Technology = "t1", .Quantity = 0},
};

// The clicks are applied in turn to one model. Criteria and Order are the state after the last of
// them, with Order holding the record ids from the top row down.
struct HeaderClickCase {
    const char* Name;
    std::vector<Click> Clicks;
    std::vector<Criterion> Criteria;
    std::vector<std::int64_t> Order;
};

// Ties show that a sort starts from the rows as they stand. With column 1 ascending and column 3
// added, the two Bs go by technology, t1 (4) before t2 (1), which gives 3 5 4 1 2. A plain click
// on column 3 then sorts descending from there: the t2 rows keep 3 before 1 and the t1 rows keep
// 5, 4, 2, which gives 3 1 5 4 2.
const HeaderClickCase HeaderClickCases[] = {
    {"plain click sorts ascending", {{1}}, {{1, soAscending}}, {3, 5, 1, 4, 2}},
    {"second plain click sorts descending", {{1}, {1}}, {{1, soDescending}}, {2, 1, 4, 5, 3}},
    {"third plain click ascends again", {{1}, {1}, {1}}, {{1, soAscending}}, {3, 5, 1, 4, 2}},
    {"ctrl adds a secondary criterion",
     {{1}, {3, true}},
     {{1, soAscending}, {3, soAscending}},
     {3, 5, 4, 1, 2}},
    {"second ctrl click turns it descending",
     {{1}, {3, true}, {3, true}},
     {{1, soAscending}, {3, soDescending}},
     {3, 5, 1, 4, 2}},
    {"third ctrl click removes it",
     {{1}, {3, true}, {3, true}, {3, true}},
     {{1, soAscending}},
     {3, 5, 1, 4, 2}},
    {"plain click on the secondary criterion makes it the only one, descending",
     {{1}, {3, true}, {3}},
     {{3, soDescending}},
     {3, 1, 5, 4, 2}},
    {"removing the last criterion keeps the present order",
     {{3, true}, {3, true}, {3, true}},
     {},
     {1, 3, 2, 4, 5}},
    {"removing a middle criterion keeps the others in order",
     {{1}, {3, true}, {9, true}, {3, true}, {3, true}},
     {{1, soAscending}, {9, soAscending}},
     {3, 5, 4, 1, 2}},
    {"a plain click on a descending primary ascends and keeps ties in their previous order",
     {{1}, {1}, {3, true}, {1}},
     {{1, soAscending}},
     {3, 5, 4, 1, 2}},
    {"other buttons and clicks beside the columns change nothing",
     {{1}, {3, false, Qt::RightButton}, {3, true, Qt::MiddleButton}, {-1}},
     {{1, soAscending}},
     {3, 5, 1, 4, 2}},
};

// QIcon has no equality operator, so icons are compared by their pixels at one fixed size.
QImage MarkImage(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage();
}

} // namespace

TEST(HeaderClick, BuildsTheCriteriaOrdersTheRowsAndMarksEverySortingColumn) {
    const QImage ascending = MarkImage(VST_Header_Images(0));
    const QImage descending = MarkImage(VST_Header_Images(1));
    for (const auto& test : HeaderClickCases) {
        SCOPED_TRACE(test.Name);
        const TOrmStockList records = MakeStockList(ClickRecords);
        // Each case gets a new list and model, so no criterion or row order carries over from the
        // case before. The clicks go to the model, but the criteria are read back from this list,
        // which the model sorts by.
        TSortList sortList;
        StockListModel model(sortList);
        model.SetSortMarks(VST_Header_Images(0), VST_Header_Images(1));
        model.SetRecords(&records);
        for (const auto& click : test.Clicks) {
            HeaderClick(model, click.Column, click.Button,
                        click.Ctrl ? Qt::ControlModifier : Qt::NoModifier);
        }
        EXPECT_EQ(CriteriaOf(sortList), test.Criteria);
        EXPECT_EQ(VisibleIds(model), test.Order);
        // Looking at the columns without a criterion too catches a mark left behind, as after the
        // third Ctrl+click that takes column 3 out again.
        for (int column = 0; column < kStockColumnCount; ++column) {
            const auto mark = model.headerData(column, Qt::Horizontal, Qt::DecorationRole);
            const auto criterion =
                std::find_if(test.Criteria.begin(), test.Criteria.end(),
                             [column](const Criterion& c) { return c.Column == column; });
            if (criterion == test.Criteria.end()) {
                EXPECT_FALSE(mark.isValid()) << "column " << column;
            } else {
                EXPECT_EQ(MarkImage(qvariant_cast<QIcon>(mark)),
                          criterion->State == soAscending ? ascending : descending)
                    << "column " << column;
            }
        }
    }
}
