/*
 * Names menu items and toolbar buttons from two fixed tables. Each entry is resolved in two steps,
 * first the container by its object name, then the action among those the container shows. An
 * entry that fails either step is skipped without a report, so containers and actions must bear
 * their names before NameWindowParts runs.
 */
#include "mainwindow/design_names.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

namespace {

// A part that shows one action: where it stands, the action's name and the part's own.
struct NamedPart {
    const char* Container;
    const char* ActionName;
    const char* Name;
};

constexpr NamedPart kMenuItems[] = {
    {"mnu_File", "act_ImportCSV", "MenuItem4"},
    {"mnu_File", "act_ExportCSV", "MenuItem5"},
    {"mnu_File", "act_Exit", "mnu_Exit"},
    {"mnu_Customers", "act_Add", "mnu_Add"},
    {"mnu_Customers", "act_Edit", "mnu_Edit"},
    {"mnu_Customers", "act_Delete", "mnu_Delete"},
    {"mnu_Customers", "act_ToggleActive", "mnu_ToggleActive"},
    {"mnu_View", "act_ShowInactive", "mnu_ShowInactive"},
    {"mnu_Search", "act_Find", "mnu_Find"},
    {"PopupMenu1", "act_Edit", "MenuItem1"},
    {"PopupMenu1", "act_Delete", "MenuItem2"},
    {"PopupMenu1", "act_PrintBarCodes12mm", "mnuPrintBarcodes12mm"},
    {"PopupMenu1", "act_PrintBarCodes9mm", "mnuPrintBarcodes9mm"},
    {"PopupMenu1", "act_ToggleActive", "MenuItem3"},
};

// The separators between them, ToolButton4 and ToolButton6, are named where they are made.
constexpr NamedPart kToolButtons[] = {
    {"ToolBar1", "act_Add", "ToolButton1"},    {"ToolBar1", "act_Edit", "ToolButton2"},
    {"ToolBar1", "act_Delete", "ToolButton3"}, {"ToolBar1", "act_ToggleActive", "ToolButton5"},
    {"ToolBar1", "act_Find", "ToolButton7"},   {"ToolBar1", "act_Refresh", "ToolButton8"},
};

// The action of that name the part shows; null when it shows none.
QAction* Shown(const QWidget& container, const char* actionName) {
    for (QAction* action : container.actions()) {
        if (action->objectName() == QLatin1String(actionName)) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

// The menu owns the item and deletes it with itself; the action is only referred to, so it must
// outlive every use of Action().
MenuItem::MenuItem(QWidget& menu, QAction& action, const QString& name)
    : QObject(&menu), FAction(action) {
    setObjectName(name);
}

void NameWindowParts(QMainWindow& window) {
    auto* actionList = new QObject(&window);
    actionList->setObjectName(QStringLiteral("ActionList"));
    for (QAction* action : window.actions()) {
        // Only the window's own children move; an action owned by another object keeps its parent.
        // The new parent changes ownership alone: the action stays in the window's actions() and
        // its shortcut keeps working.
        if (action->parent() == &window) {
            action->setParent(actionList);
        }
    }
    for (const NamedPart& item : kMenuItems) {
        auto* menu = window.findChild<QMenu*>(QLatin1String(item.Container));
        if (QAction* action = menu ? Shown(*menu, item.ActionName) : nullptr) {
            // An action shown in two menus gets one item in each: act_Edit is mnu_Edit under
            // mnu_Customers and MenuItem1 under PopupMenu1.
            new MenuItem(*menu, *action, QLatin1String(item.Name));
        }
    }
    for (const NamedPart& button : kToolButtons) {
        auto* bar = window.findChild<QToolBar*>(QLatin1String(button.Container));
        if (QAction* action = bar ? Shown(*bar, button.ActionName) : nullptr) {
            // The toolbar made this button itself when the action was added, so it can be reached
            // only through the action.
            bar->widgetForAction(action)->setObjectName(QLatin1String(button.Name));
        }
    }
}
