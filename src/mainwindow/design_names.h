#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QWidget;

// One item of a menu. Qt shows an item as the menu's action and keeps no object of its own for
// it, while one action stands in several menus: this child of the menu bears the item's name
// and tells which action it shows.
class MenuItem : public QObject {
    Q_OBJECT
public:
    MenuItem(QWidget& menu, QAction& action, const QString& name);

    QAction& Action() const { return FAction; }

private:
    QAction& FAction;
};

// Gives the window's parts for which Qt makes no object of their own the names the window's
// design gives them, so they are found by name: the actions become children of "ActionList",
// each menu item gets its MenuItem, and each button of the toolbar "ToolBar1" its name
// ("ToolButton1" for Add). Runs once the menus and the toolbar are built.
void NameWindowParts(QMainWindow& window);
