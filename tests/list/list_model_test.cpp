/*
 * Runs the stock list model, and the selection model laid over it, on small hand-made lists and
 * one of 200,000 records. The first tests load, sort and filter, then read the outcome back as
 * cell texts, status text and visible IDs. The fixture at the end clicks rows by position and
 * compares the records the model calls selected with the rows shown selected. A filter or sort
 * moves rows, so a row number counts in the order current at that moment.
 */
#include "list/selection_sync.h"
#include "list/stock_columns.h"
#include "list/stock_list_model.h"

#include "list_test_records.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QString Cell(const StockListModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

// Counts the model tester's complaints, which it reports as warnings.
class TesterComplaints {
public:
    // The message handler is one for the whole process. The old one is kept here and must be put
    // back, or later tests would go on writing into Messages.
    TesterComplaints() { Previous = qInstallMessageHandler(&Record); }
    ~TesterComplaints() { qInstallMessageHandler(Previous); }
    // Static, since a handler is a plain function without an object. The texts outlive the
    // instance, so a test clears them first.
    static inline QStringList Messages;

private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Warnings, criticals and fatals are kept. Nothing is passed on to Previous, so other
        // code's messages are silent meanwhile, too.
        if (type != QtDebugMsg && type != QtInfoMsg) {
            Messages.append(message);
        }
    }
    QtMessageHandler Previous;
};

} // namespace

TEST(StockListModel, PassesTheItemModelTesterThroughLoadsSortsAndFilters) {
    TesterComplaints complaints;
    TesterComplaints::Messages.clear();
    const TOrmStockList first = MakeStockList(
        {{.ID = 1, .SerialNo = "B"}, {.ID = 2, .SerialNo = "A"}, {.ID = 3, .SerialNo = "C"}});
    const TOrmStockList second = MakeStockList({{.ID = 7, .SerialNo = "X"}});
    TSortList sortList;
    StockListModel model(sortList);
    // Attached while the model is still empty, so that it watches every change from the first load
    // on.
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.SetRecords(&first);
    model.SortBy({TSortObj(colSerialNo, TSortState::soAscending)});
    model.ApplyFilter(QStringLiteral("B"));
    model.ApplyFilter(QString());
    model.SetRecords(&second);
    model.SetRecords(nullptr);
    EXPECT_TRUE(TesterComplaints::Messages.isEmpty())
        << TesterComplaints::Messages.join('\n').toStdString();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), kStockColumnCount) << "the header keeps its ten sections";
}

TEST(StockListModel, GivesTheGridsTextsAndAlignments) {
    // Quantity counts ten-thousandths: 15000 reads 1,5 and 1 reads 0,0001, with the German decimal
    // comma and no padding zeros. In Notes a CR LF pair is one break, and so is a lone CR or LF;
    // "\n\r" is therefore two breaks and reads ", , ".
    const TOrmStockList records = MakeStockList({
        {.ID = 42, .SerialNo = "S\xC3\xBC", .Notes = "a\r\nb\nc", .IsActive = true, .Quantity = 0},
        {.ID = 7, .Notes = "a\rb", .IsActive = false, .Quantity = 100000},
        {.ID = 8, .Notes = "x\r\n\r\n", .Quantity = 15000},
        {.ID = 9, .Notes = "\n\r", .Quantity = 1},
        {.ID = 10, .Quantity = -12500},
    });
    TSortList sortList;
    StockListModel model(sortList, QLocale(QLocale::German, QLocale::Germany));
    model.SetRecords(&records);
    struct MarkCase {
        int Row;
        int Column;
        QString Text;
    };
    const MarkCase cases[] = {
        {0, colID, "42"},          {0, colSerialNo, QString::fromUtf8("S\xC3\xBC")},
        {0, colActive, "Y"},       {1, colActive, "N"},
        {0, colNotes, "a, b, c"},  {1, colNotes, "a, b"},
        {2, colNotes, "x, , "},    {3, colNotes, ", , "},
        {0, colQuantity, "0"},     {1, colQuantity, "10"},
        {2, colQuantity, "1,5"},   {3, colQuantity, "0,0001"},
        {4, colQuantity, "-1,25"}, {4, colSerialNo, ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(Cell(model, test.Row, test.Column), test.Text)
            << "row " << test.Row << " column " << test.Column;
    }
    EXPECT_EQ(model.data(model.index(0, colActive), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));
    EXPECT_EQ(model.data(model.index(0, colNotes), Qt::TextAlignmentRole).toInt() &
                  Qt::AlignHorizontal_Mask,
              int(Qt::AlignLeft));
    const QStringList captions = {"ID",     "Serial No.",        "Material No.",    "Technology",
                                  "Module", "Local Description", "DOP Description", "Active",
                                  "Notes",  "Quantity"};
    for (int column = 0; column < kStockColumnCount; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), captions[column]);
    }
    // Five rows are loaded, so -1 and 5 lie just outside the valid 0 to 4 and give null.
    EXPECT_EQ(model.GetNodeRecord(-1), nullptr);
    EXPECT_EQ(model.GetNodeRecord(5), nullptr);
    EXPECT_EQ(model.GetNodeRecord(4)->ID, 10);
}

TEST(StockListModel, FiltersByExactSubstringOfTheSearchText) {
    // The search text joins the fields without a separator, so "6XY" finds ID 6 with serial X and
    // material Y. Blanks are not trimmed: "X " finds only ID 5. "12" hits one record by its ID and
    // another by its material number.
    const TOrmStockList records = MakeStockList({
        {.ID = 112, .SerialNo = "SN-ABC", .MaterialNo = "M1"},
        {.ID = 7, .SerialNo = "sn-abc", .MaterialNo = "A12B"},
        {.ID = 5, .SerialNo = "X ", .MaterialNo = "Y"},
        {.ID = 6, .SerialNo = "X", .MaterialNo = "Y"},
    });
    struct MarkCase {
        const char* Filter;
        std::vector<std::int64_t> Visible;
        const char* Status;
    };
    const MarkCase cases[] = {
        {"", {112, 7, 5, 6}, "Record Count = 4"},
        {"ABC", {112}, "Record Count = 1 (Filtered)"},
        {"abc", {7}, "Record Count = 1 (Filtered)"},
        {"12", {112, 7}, "Record Count = 2 (Filtered)"},
        {"X ", {5}, "Record Count = 1 (Filtered)"},
        {"6XY", {6}, "Record Count = 1 (Filtered)"},
        {"zzz", {}, "Record Count = 0 (Filtered)"},
        {"", {112, 7, 5, 6}, "Record Count = 4"},
    };
    TSortList sortList;
    StockListModel model(sortList);
    model.SetRecords(&records);
    // Set up after the load, whose own reset must not count. The first empty filter changes
    // nothing shown, yet still owes its reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Filter);
        model.ApplyFilter(std::string_view(test.Filter));
        EXPECT_EQ(VisibleIds(model), test.Visible);
        EXPECT_EQ(model.VisibleCount(), static_cast<int>(test.Visible.size()));
        EXPECT_EQ(model.StatusText().toStdString(), test.Status);
    }
    EXPECT_EQ(resets.count(), static_cast<int>(std::size(cases))) << "one reset per filter";

    model.ApplyFilter(QStringLiteral("zzz"));
    model.SetRecords(&records);
    EXPECT_EQ(model.VisibleCount(), 4) << "a load shows every row";
    EXPECT_EQ(model.StatusText(), QStringLiteral("Record Count = 4"));
}

// A long list is filtered in slices on several threads: every row is still tested, once, and
// the visible rows keep the list's order.
TEST(StockListModel, FiltersALongListInItsOrder) {
    // Every seventh record is a hit, at i = 3, 10, 17 and so on.
    std::vector<RecordFields> fields;
    for (int i = 0; i < 200000; ++i) {
        fields.push_back({.ID = 1000000 + i, .SerialNo = i % 7 == 3 ? "hit" : "miss"});
    }
    const TOrmStockList records = MakeStockList(fields);
    TSortList sortList;
    StockListModel model(sortList);
    model.SetRecords(&records);
    // The reversed order tells the current order from the load order: the first hit shown must be
    // ID 1199993, the last 1000003.
    model.SortBy({TSortObj(0, TSortState::soDescending)});

    model.ApplyFilter(std::string_view("hit"));

    std::vector<std::int64_t> expected;
    for (int i = static_cast<int>(fields.size()) - 1; i >= 0; --i) {
        if (i % 7 == 3) {
            expected.push_back(1000000 + i);
        }
    }
    EXPECT_EQ(VisibleIds(model), expected);

    // A default string_view has a null data pointer, unlike "", and must clear the filter just the
    // same.
    model.ApplyFilter(std::string_view());
    std::vector<std::int64_t> every;
    for (int i = static_cast<int>(fields.size()) - 1; i >= 0; --i) {
        every.push_back(1000000 + i);
    }
    EXPECT_EQ(VisibleIds(model), every);
}

// Members are built in the order declared, so each one comes after the one it is given. The
// constructor body then loads the records with the selection model already in place.
class SelectionSyncTest : public ::testing::Test {
protected:
    SelectionSyncTest() { Model.SetRecords(&Records); }

    void ClickRow(int row, QItemSelectionModel::SelectionFlags flags) {
        // Rows widens the single index to all columns. isRowSelected needs the whole row selected,
        // so ShownSelectedIds would miss a row with one selected cell.
        Selection.select(Model.index(row, 0), flags | QItemSelectionModel::Rows);
    }

    // Asks the model, which also counts selected rows that a filter hides.
    std::vector<std::int64_t> SelectedIds() const {
        std::vector<std::int64_t> ids;
        for (const auto* record : Model.GetSelectedRecords()) {
            ids.push_back(record->ID);
        }
        return ids;
    }

    // The IDs of the rows the selection model shows selected, top to bottom.
    std::vector<std::int64_t> ShownSelectedIds() const {
        std::vector<std::int64_t> ids;
        for (int row = 0; row < Model.rowCount(); ++row) {
            if (Selection.isRowSelected(row)) {
                ids.push_back(Model.GetNodeRecord(row)->ID);
            }
        }
        return ids;
    }

    // The filter "keep" hides only ID 2, and sorting by serial gives 2, 4, 3, 1, so both change
    // the row numbers of the other records.
    const TOrmStockList Records = MakeStockList({
        {.ID = 1, .SerialNo = "keep-d"},
        {.ID = 2, .SerialNo = "hide-c"},
        {.ID = 3, .SerialNo = "keep-b"},
        {.ID = 4, .SerialNo = "keep-a"},
    });
    TSortList SortList;
    StockListModel Model{SortList};
    SelectionSync Selection{Model};
};

TEST_F(SelectionSyncTest, ARowHiddenWhileSelectedStaysSelectedAndShowsAgain) {
    EXPECT_EQ(Model.GetSelectedID(), 0);
    ClickRow(1, QItemSelectionModel::ClearAndSelect);
    ClickRow(3, QItemSelectionModel::Select);
    EXPECT_EQ(Model.GetSelectedID(), 2);

    // Rows 0 to 2 now hold IDs 1, 3 and 4. The two clicks below add ID 1 and drop ID 4, and must
    // leave hidden ID 2 alone.
    Model.ApplyFilter(std::string_view("keep"));
    EXPECT_EQ(ShownSelectedIds(), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(SelectedIds(), (std::vector<std::int64_t>{2, 4})) << "the hidden row is taken";
    EXPECT_EQ(Model.GetSelectedID(), 4) << "the first selected row that is shown";

    ClickRow(0, QItemSelectionModel::Select);
    ClickRow(2, QItemSelectionModel::Deselect);
    EXPECT_EQ(SelectedIds(), (std::vector<std::int64_t>{1, 2}));

    QSignalSpy changes(&Selection, &QItemSelectionModel::selectionChanged);
    Model.ApplyFilter(std::string_view(""));
    EXPECT_EQ(ShownSelectedIds(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(Selection.selection().size(), 1) << "consecutive rows are one range";
    EXPECT_EQ(changes.count(), 1) << "the selection is put back in one call";
}

TEST_F(SelectionSyncTest, TheSelectionFollowsItsRecordsThroughASortAndALoadClearsIt) {
    // Rows 0 and 2 hold IDs 1 and 3. The sort moves them to rows 3 and 2, which touch and so form
    // one range.
    ClickRow(0, QItemSelectionModel::ClearAndSelect);
    ClickRow(2, QItemSelectionModel::Select);
    Model.SortBy({TSortObj(colSerialNo, TSortState::soAscending)});
    EXPECT_EQ(VisibleIds(Model), (std::vector<std::int64_t>{2, 4, 3, 1}));
    EXPECT_EQ(ShownSelectedIds(), (std::vector<std::int64_t>{3, 1}));
    EXPECT_EQ(Model.GetSelectedID(), 3) << "the first selected row in the current order";
    EXPECT_EQ(Selection.selection().size(), 1);

    // Even the same list loaded again clears the selection; equal IDs do not carry it over.
    Model.SetRecords(&Records);
    EXPECT_EQ(Model.GetSelectedID(), 0);
    EXPECT_FALSE(Selection.hasSelection());
}

TEST_F(SelectionSyncTest, ASelectionThatReplacesTheOldOneDropsHiddenRowsTooAndAddingKeepsThem) {
    ClickRow(1, QItemSelectionModel::ClearAndSelect);
    Model.ApplyFilter(std::string_view("keep"));
    EXPECT_EQ(Model.GetSelectedID(), 0) << "only a hidden row is selected";
    EXPECT_EQ(SelectedIds(), (std::vector<std::int64_t>{2}));

    ClickRow(0, QItemSelectionModel::Select);
    EXPECT_EQ(SelectedIds(), (std::vector<std::int64_t>{1, 2})) << "adding keeps the hidden row";
    EXPECT_EQ(Model.GetSelectedID(), 1);

    // Row 2 is ID 4 under the filter. Both the shown ID 1 and the hidden ID 2 must go, and lifting
    // the filter proves that ID 2 was not merely out of sight.
    ClickRow(2, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(SelectedIds(), (std::vector<std::int64_t>{4}));
    Model.ApplyFilter(std::string_view(""));
    EXPECT_EQ(ShownSelectedIds(), (std::vector<std::int64_t>{4}));
}
