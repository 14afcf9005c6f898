/*
 * Checks the names under which the window's actions, menu items, toolbar buttons and handlers can
 * be looked up at run time. The fixture stores one record and opens the window; the first three
 * tests then go through a list of names, find each object and compare it with the place or the
 * QAction it belongs to. The last test asks Qt's meta-object system for methods by name and
 * compares what one of them returns with the texts of the grid's model.
 */
#include "editing/ustock_crud.h"
#include "list/stock_list_model.h"
#include "mainwindow/design_names.h"
#include "mainwindow/window_fixture.h"

#include <QMenu>
#include <QMetaObject>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

class WindowDesignNamesTest : public WindowTest {
protected:
    // The record must be stored before the window opens, because opening loads the list. It
    // becomes row 0, which the last test reads.
    WindowDesignNamesTest() {
        Seed({{"SN-1", "Hydraulics", "Pump"}});
        Open();
    }
};

TEST_F(WindowDesignNamesTest, TheActionListHoldsEveryAction) {
    const auto* list = Find<QObject>("ActionList");
    ASSERT_NE(list, nullptr);
    for (const char* name : {"act_Add", "act_Edit", "act_Delete", "act_ToggleActive", "act_Find",
                             "act_Exit", "act_Refresh", "act_PrintBarCodes12mm", "act_ImportCSV",
                             "act_ExportCSV", "act_ShowInactive", "act_PrintBarCodes9mm"}) {
        const QAction* action = Action(name);
        ASSERT_NE(action, nullptr) << name;
        // In Qt an action's parent and the widgets it is added to are independent, so both are
        // checked.
        EXPECT_EQ(action->parent(), list) << name;
        // Its shortcut still holds in the window, whose action it stays.
        EXPECT_TRUE(Window->actions().contains(action)) << name;
    }
}

TEST_F(WindowDesignNamesTest, EachMenuItemIsFoundByItsNameInItsMenuWithItsAction) {
    // Some actions serve two menus: act_Edit is behind both mnu_Edit and MenuItem1. An action's
    // own name could not tell these entries apart, so the items are looked up by theirs.
    const struct {
        const char* Item;
        const char* Menu;
        const char* Action;
    } items[] = {
        {"MenuItem4", "mnu_File", "act_ImportCSV"},
        {"MenuItem5", "mnu_File", "act_ExportCSV"},
        {"mnu_Exit", "mnu_File", "act_Exit"},
        {"mnu_Add", "mnu_Customers", "act_Add"},
        {"mnu_Edit", "mnu_Customers", "act_Edit"},
        {"mnu_Delete", "mnu_Customers", "act_Delete"},
        {"mnu_ToggleActive", "mnu_Customers", "act_ToggleActive"},
        {"mnu_ShowInactive", "mnu_View", "act_ShowInactive"},
        {"mnu_Find", "mnu_Search", "act_Find"},
        {"MenuItem1", "PopupMenu1", "act_Edit"},
        {"MenuItem2", "PopupMenu1", "act_Delete"},
        {"mnuPrintBarcodes12mm", "PopupMenu1", "act_PrintBarCodes12mm"},
        {"mnuPrintBarcodes9mm", "PopupMenu1", "act_PrintBarCodes9mm"},
        {"MenuItem3", "PopupMenu1", "act_ToggleActive"},
    };
    for (const auto& item : items) {
        const auto* found = Find<MenuItem>(item.Item);
        ASSERT_NE(found, nullptr) << item.Item;
        const auto* menu = qobject_cast<const QMenu*>(found->parent());
        ASSERT_NE(menu, nullptr) << item.Item;
        EXPECT_EQ(menu->objectName(), item.Menu) << item.Item;
        // Compares addresses: the item must hold the very action found by name, not a second one
        // that looks the same.
        EXPECT_EQ(&found->Action(), Action(item.Action)) << item.Item;
        EXPECT_TRUE(menu->actions().contains(&found->Action())) << item.Item;
    }
}

TEST_F(WindowDesignNamesTest, TheToolbarsButtonsAreToolButton1To8FromLeftToRight) {
    const struct {
        const char* Button;
        const char* Action; // null: a separator
    } buttons[] = {
        {"ToolButton1", "act_Add"},          {"ToolButton2", "act_Edit"},
        {"ToolButton3", "act_Delete"},       {"ToolButton4", nullptr},
        {"ToolButton5", "act_ToggleActive"}, {"ToolButton6", nullptr},
        {"ToolButton7", "act_Find"},         {"ToolButton8", "act_Refresh"},
    };
    auto& bar = FindOrStop<QToolBar>(*Window, "ToolBar1");
    // Stops the test on a different count, since the loop indexes the bar's actions by table
    // position.
    ASSERT_EQ(bar.actions().size(), std::size(buttons));
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        QAction* shown = bar.actions()[static_cast<qsizetype>(i)];
        // A separator's name is on its action, not on a button: at i = 3 the fourth action itself
        // must be called ToolButton4.
        if (buttons[i].Action == nullptr) {
            EXPECT_TRUE(shown->isSeparator()) << buttons[i].Button;
            EXPECT_EQ(shown->objectName(), buttons[i].Button);
            continue;
        }
        const auto* button = Find<QToolButton>(buttons[i].Button);
        ASSERT_NE(button, nullptr) << buttons[i].Button;
        EXPECT_EQ(button->defaultAction(), Action(buttons[i].Action)) << buttons[i].Button;
        // Ties the name to the position: the button found by name must be the widget the bar shows
        // for its i-th action.
        EXPECT_EQ(bar.widgetForAction(shown), button) << buttons[i].Button;
    }
}

TEST_F(WindowDesignNamesTest, TheHandlersAreFoundByTheirNames) {
    // indexOfMethod gives -1 for a method the meta-object does not know, so a plain C++ member
    // function would fail here.
    EXPECT_GE(TStock_MAIN::staticMetaObject.indexOfMethod("FormDestroy()"), 0);
    EXPECT_GE(TStock_CRUD::staticMetaObject.indexOfMethod("FormDestroy()"), 0);

    // The grid's cell texts are LVSTGetText's: called by its name, it gives what the grid shows.
    QAbstractItemModel* model = Grid()->model();
    ASSERT_NE(qobject_cast<StockListModel*>(model), nullptr);
    for (int column = 0; column < model->columnCount(); ++column) {
        QString text;
        // The call is resolved at run time from the name and the argument types; invokeMethod
        // returns false when nothing matches.
        ASSERT_TRUE(QMetaObject::invokeMethod(model, "LVSTGetText", Q_RETURN_ARG(QString, text),
                                              Q_ARG(int, 0), Q_ARG(int, column)));
        EXPECT_EQ(text, model->index(0, column).data().toString()) << column;
    }
    // A fixed expected text, because the loop above would also pass if both sides were empty.
    const QString serialColumn = model->index(0, 1).data().toString();
    EXPECT_EQ(serialColumn, "SN-1");
}

} // namespace
