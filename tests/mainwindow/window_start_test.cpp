/*
 * Tests the main window from start to close: its actions, menus and layout, the first load of the
 * list, and the column order kept in config.ini. A test that needs records or settings writes them
 * with Seed or WriteTextFile before Open, because the window opens its store while it is
 * constructed. What the window tells the user lands in Runner.Messages, which the tests read
 * instead of a dialog. Two tests go through RunStockProgram, which builds the window itself and
 * returns an exit code.
 */
#include "mainwindow/window_fixture.h"

#include "mainwindow/run_program.h"
#include "store/uData.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

namespace {

// One row of kActions. The row's place in the table is checked as well as its fields.
struct ExpectedAction {
    const char* Name;
    const char* Caption;
    const char* Hint; // null: none, the tooltip is Qt's default
    // Compared with QKeySequence::toString, whose default form does not depend on the language; ""
    // means that the action has no shortcut.
    const char* Shortcut;
    bool HasPicture;
};

// Rows stand in the order of Window->actions(), so a new action needs its row at the same place.
// act_Manual and act_About, which the Help menu lists, are not among the window's own actions and
// have no row.
const ExpectedAction kActions[] = {
    {"act_Add", "&Add", "Add", "Ins", true},
    {"act_Edit", "&Edit", "Edit", "Return", true},
    {"act_Delete", "&Delete", "Delete", "Del", true},
    {"act_ToggleActive", "&Toggle Active", "Toggle Active", "", true},
    {"act_Find", "&Find", "Search for text", "Ctrl+F", true},
    {"act_Exit", "E&xit", nullptr, "", true},
    {"act_Refresh", "&Refresh", nullptr, "F5", true},
    {"act_PrintBarCodes12mm", "Print Barcodes - 12mm", nullptr, "", false},
    {"act_ImportCSV", "&Import from CSV ...", nullptr, "", false},
    {"act_ExportCSV", "&Export to CSV ...", nullptr, "", false},
    {"act_ShowInactive", "&Show Inactive", nullptr, "F4", false},
    {"act_PrintBarCodes9mm", "Print Barcodes - 9mm", nullptr, "", false},
    {"act_FindSerial", "Find &Serial...", "Find an item by its serial number", "Ctrl+Shift+F",
     false},
    {"act_StockTaking", "Stock-&Taking...", "Count items by scanning", "", false},
};

// The object names of a menu's or toolbar's entries, separators included.
QStringList EntryNames(const QWidget* owner) {
    QStringList names;
    // A separator is a QAction too, so its object name appears in the result at its place.
    for (const QAction* action : owner->actions()) {
        names << action->objectName();
    }
    return names;
}

TEST_F(WindowTest, ActionsInTheirOrderWithCaptionsHintsAndShortcuts) {
    Open();
    QStringList declared;
    for (const QAction* action : Window->actions()) {
        declared << action->objectName();
    }
    // Must stop the test on a mismatch: the loop below indexes the window's actions by the table's
    // size and would run past a shorter list.
    ASSERT_EQ(declared.size(), static_cast<qsizetype>(std::size(kActions)));
    for (std::size_t i = 0; i < std::size(kActions); ++i) {
        const ExpectedAction& expected = kActions[i];
        const QAction* action = Window->actions()[static_cast<qsizetype>(i)];
        EXPECT_EQ(action->objectName(), expected.Name);
        EXPECT_EQ(action->text(), expected.Caption) << expected.Name;
        if (expected.Hint != nullptr) {
            EXPECT_EQ(action->toolTip(), expected.Hint) << expected.Name;
        }
        EXPECT_EQ(action->shortcut().toString(), expected.Shortcut) << expected.Name;
        EXPECT_EQ(!action->icon().isNull(), expected.HasPicture) << expected.Name;
        // The name becomes a std::string because == on two char pointers would compare addresses,
        // not text.
        EXPECT_EQ(action->isCheckable(), std::string(expected.Name) == "act_ShowInactive");
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_FALSE(Action("act_ShowInactive")->isChecked());
}

TEST_F(WindowTest, MenusToolbarAndPopupListTheirEntriesInOrder) {
    Open();
    QStringList titles;
    for (const QAction* menu : Window->menuBar()->actions()) {
        // Pairs object name and caption in one string. menu() is dereferenced, so an entry of the
        // bar that opens no menu would crash here.
        titles << menu->menu()->objectName() + "=" + menu->text();
    }
    EXPECT_EQ(titles, (QStringList{"mnu_File=&File", "mnu_Customers=&Stock", "mnu_View=&View",
                                   "mnu_Search=S&earch", "mnu_Help=&Help"}));
    EXPECT_EQ(EntryNames(Find<QMenu>("mnu_File")),
              (QStringList{"act_ImportCSV", "act_ExportCSV", "Seperator3", "act_Exit"}));
    EXPECT_EQ(EntryNames(Find<QMenu>("mnu_Customers")),
              (QStringList{"act_Add", "act_Edit", "act_Delete", "mnu_Sep1", "act_ToggleActive"}));
    EXPECT_EQ(EntryNames(Find<QMenu>("mnu_View")),
              (QStringList{"act_ShowInactive", "act_Refresh"}));
    EXPECT_EQ(EntryNames(Find<QMenu>("mnu_Search")),
              (QStringList{"act_Find", "act_FindSerial", "act_StockTaking"}));
    EXPECT_EQ(EntryNames(Find<QMenu>("mnu_Help")), (QStringList{"act_Manual", "act_About"}));
    EXPECT_EQ(EntryNames(Find<QToolBar>("ToolBar1")),
              (QStringList{"act_Add", "act_Edit", "act_Delete", "ToolButton4", "act_ToggleActive",
                           "ToolButton6", "act_Find", "act_Refresh"}));
    EXPECT_EQ(EntryNames(Find<QMenu>("PopupMenu1")),
              (QStringList{"act_Edit", "act_Delete", "Separator1", "act_PrintBarCodes12mm",
                           "act_PrintBarCodes9mm", "Separator2", "act_ToggleActive"}));
}

TEST_F(WindowTest, LayoutOfTheWindowToolbarPanelAndGrid) {
    Open();
    EXPECT_EQ(Window->windowTitle(), "Stock_MAIN");
    EXPECT_EQ(Window->width(), 1175);
    // The height of the menu bar depends on style and font, so it is taken off before comparing.
    EXPECT_EQ(Window->height() - Window->menuBar()->height(), 643);

    auto* toolbar = Find<QToolBar>("ToolBar1");
    EXPECT_EQ(toolbar->iconSize(), QSize(32, 32));
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (QAction* action : toolbar->actions()) {
        // A separator has a widget of its own in the toolbar, which need not have the size of a
        // button.
        if (!action->isSeparator()) {
            EXPECT_EQ(toolbar->widgetForAction(action)->size(), QSize(40, 40))
                << action->objectName().toStdString();
        }
    }

    auto* panel = Find<QWidget>("pnl_Find");
    // The panel is hidden until a search starts, yet its geometry and that of its children is
    // already set and can be checked.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->height(), 50);
    EXPECT_EQ(Find<QToolButton>("spbtn_FindClose")->geometry(), QRect(38, 13, 23, 22));
    EXPECT_EQ(Filter()->geometry(), QRect(70, 13, 226, 22));
    EXPECT_EQ(Find<QPushButton>("btn_Clear")->geometry(), QRect(304, 13, 75, 22));
    EXPECT_EQ(Find<QPushButton>("btn_Clear")->text(), "Clear");

    QTableView* grid = Grid();
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid->showGrid());
    EXPECT_TRUE(grid->horizontalHeader()->sectionsMovable());
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // Active grows beyond its declared 50 as far as its caption beside a sort mark needs.
    const int widths[] = {50, 150, 150, 100, 150, 200, 200, 50, 250, 90};
    for (int column = 0; column < 10; ++column) {
        const int width = grid->horizontalHeader()->sectionSize(column);
        if (column == 7) {
            EXPECT_GE(width, widths[column]);
        } else {
            EXPECT_EQ(width, widths[column]) << column;
        }
    }
}

TEST_F(WindowTest, FirstLoadShowsTheActiveRecordsInStoreOrder) {
    // The fourth value is the active flag: B is stored inactive, so two of the three records show.
    Seed({{"A"}, {"B", "T", "M", false}, {"C"}});
    Open();
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(StatusText(), "Record Count = 2");
    EXPECT_TRUE(Runner.Messages.isEmpty());
    // 0 stands for no selection; loading the list selects no row.
    EXPECT_EQ(Window->GetSelectedID(), 0);
}

TEST_F(WindowTest, AStoreWithoutActiveRecordsShowsNoRecords) {
    Seed({{"A", "T", "M", false}});
    Open();
    EXPECT_EQ(Runner.Messages, QStringList{"No records"});
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_EQ(StatusText(), "Record Count = 0");
}

TEST_F(WindowTest, OnAFirstStartTheWindowShowsFirstWithNoRecordsOverIt) {
    QList<bool> overShownWindow;
    // Whether the window is visible has to be noted at the moment of the message; after Open it
    // would no longer tell which came first.
    Runner.OnMessage = [&overShownWindow](QWidget* parent, const QString&) {
        overShownWindow << (qobject_cast<TStock_MAIN*>(parent) != nullptr && parent->isVisible());
    };
    Open();
    EXPECT_EQ(Runner.Messages, QStringList{"No records"});
    // The list has one entry, so there was one message, and its parent was the main window,
    // already visible.
    EXPECT_EQ(overShownWindow, QList<bool>{true});
    EXPECT_EQ(StatusText(), "Record Count = 0");
}

TEST_F(WindowTest, TheStatusCountsNoRowsOnceTheLastActiveItemIsToggledOff) {
    Seed({{"A"}});
    Open();
    // Makes sure the row was there and counted, so that the 0 below comes from the toggle.
    ASSERT_EQ(StatusText(), "Record Count = 1");
    Grid()->selectRow(0);
    Action("act_ToggleActive")->trigger();
    EXPECT_EQ(Runner.Messages, QStringList{"No records"});
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_EQ(StatusText(), "Record Count = 0");
}

TEST_F(WindowTest, WithoutConfigTheColumnsStandInIndexOrderAndClosingWritesThem) {
    Open();
    QHeaderView* header = Grid()->horizontalHeader();
    for (int position = 0; position < 10; ++position) {
        EXPECT_EQ(header->logicalIndex(position), position);
    }
    // Moves column 9 to the front, which shifts columns 0 to 8 one place right. The file has the
    // column's index as key and its position as value: column 0 now stands at 1, hence 0=1, and
    // column 9 at 0, hence 9=0.
    header->moveSection(header->visualIndex(9), 0);
    Action("act_Exit")->trigger();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(ReadTextFile(Dir.File("config.ini")),
              "[ColumnOrder]\r\n0=1\r\n1=2\r\n2=3\r\n3=4\r\n4=5\r\n5=6\r\n6=7\r\n7=8\r\n8=9\r\n"
              "9=0\r\n");
}

TEST_F(WindowTest, TheSavedColumnOrderIsRestored) {
    // Only column 3 has an entry, and its position 42 lies beyond the last one, 9.
    WriteTextFile(Dir.File("config.ini"), "[Other]\r\nkeep=1\r\n[ColumnOrder]\r\n3=42\r\n");
    Open();
    QHeaderView* header = Grid()->horizontalHeader();
    std::vector<int> order;
    for (int position = 0; position < 10; ++position) {
        order.push_back(header->logicalIndex(position));
    }
    // Column 3 ends at position 8, columns 4 to 8 each move one place left, and column 9 stays
    // last.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 3, 9}));
    Window->close();
    // rfind from position 0 can match only at the very start, so 0 means that the file still
    // begins with the foreign section, untouched by the save.
    EXPECT_EQ(ReadTextFile(Dir.File("config.ini")).rfind("[Other]\r\nkeep=1\r\n", 0), 0u);
}

TEST_F(WindowTest, AStoreThatCannotBeOpenedEndsTheProgramUntouched) {
    const std::string notADatabase = "this is not an SQLite file, it must stay as it is\n";
    WriteTextFile(Dir.File("stock.db"), notADatabase);
    // Constructs the window directly to see the exception itself; the global DataMan must be null
    // afterwards, as no store was opened.
    EXPECT_THROW(TStock_MAIN window(Runner), StoreOpenError);
    EXPECT_EQ(DataMan, nullptr);

    // The same failure through the whole program gives exit code 1 instead of an exception.
    EXPECT_EQ(RunStockProgram(Runner), 1);
    // Runner is shared by both attempts, so this is one message for the two together.
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Runner.Messages[0].contains("stock.db")) << Runner.Messages[0].toStdString();
    EXPECT_TRUE(Runner.Messages[0].contains("not a database")) << Runner.Messages[0].toStdString();
    EXPECT_EQ(ReadTextFile(Dir.File("stock.db")), notADatabase);
    // Closing a window writes config.ini; here no window came into being, so none is written.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("config.ini")));
}

TEST_F(WindowTest, TheProgramRunsUntilItsWindowClosesAndSavesTheOrder) {
    Seed({{"A"}});
    // RunStockProgram blocks until the window closes, so the closing is queued beforehand and runs
    // once the event loop does. The test holds no pointer to that window and looks for it among
    // the top-level widgets.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TStock_MAIN*>(widget) != nullptr) {
                widget->close();
            }
        }
    });
    EXPECT_EQ(RunStockProgram(Runner), 0);
    EXPECT_TRUE(Runner.Messages.isEmpty());
    EXPECT_EQ(DataMan, nullptr) << "the window freed the store";
    // 20 characters are the section line with its line end, 15, and the first entry with its own,
    // 5.
    EXPECT_EQ(ReadTextFile(Dir.File("config.ini")).substr(0, 20), "[ColumnOrder]\r\n0=0\r\n");
}

} // namespace
