/*
 * Implements the shared window fixture: it prepares a private folder, fills the store, opens the
 * window and reads back what the window shows. A test calls Seed() first, then Open(), and only
 * then the lookups, which all go through Window. The free function at the end serves tests that
 * run the whole program and hold no window of their own.
 */
#include "mainwindow/window_fixture.h"

#include "store/uData.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Dir is declared before Inside, so the folder exists when its path is passed on here.
WindowTest::WindowTest() : Inside(Dir.Path()) {}

WindowTest::~WindowTest() {
    // Destroys the window while the dialog runner, the working directory and the folder it was
    // using still exist.
    Window.reset();
}

void WindowTest::Seed(const std::vector<StoredStock>& records) {
    TDataMan store;
    for (const auto& stored : records) {
        TOrmStock record;
        record.SetSerialNo(stored.SerialNo);
        record.SetTechnology(stored.Technology);
        record.SetModule(stored.Module);
        record.IsActive = stored.IsActive;
        record.Quantity = 10000;
        // AddRecord's 0 means failure. ASSERT leaves only Seed(); the caller goes on with the
        // failure recorded.
        ASSERT_NE(store.AddRecord(record), 0) << store.LastError();
    }
}

void WindowTest::Open() {
    Window = std::make_unique<TStock_MAIN>(Runner);
    Window->show();
    Window->activateWindow();
    // Keyboard shortcuts need an active window, so tests must not send keys before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    // Lets the shown window bring up the first load's message.
    QCoreApplication::processEvents();
}

QAction* WindowTest::Action(const char* name) const {
    auto* action = Window->findChild<QAction*>(QLatin1String(name));
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
    // caller still gets the null.
    EXPECT_NE(action, nullptr) << "no action " << name;
    return action;
}

QTableView* WindowTest::Grid() const {
    return Find<QTableView>("LVST");
}

QLineEdit* WindowTest::Filter() const {
    return Find<QLineEdit>("edt_Filter");
}

QString WindowTest::StatusText() const {
    // Takes the first label found in the status bar, without a name.
    return Find<QStatusBar>("StatBar")->findChild<QLabel*>()->text();
}

QString WindowTest::ReportText() const {
    return Find<QLabel>("StatBar_Report")->text();
}

std::vector<std::string> WindowTest::ShownSerials() const {
    std::vector<std::string> serials;
    for (int row = 0; row < Grid()->model()->rowCount(); ++row) {
        serials.emplace_back(Window->GetNodeRecord(row)->SerialNo());
    }
    return serials;
}

void WindowTest::ClickRows(const std::vector<int>& rows) {
    QTableView* grid = Grid();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the grid itself.
        const QRect cell = grid->visualRect(grid->model()->index(rows[i], 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton,
                          i == 0 ? Qt::NoModifier : Qt::ControlModifier, cell.center());
    }
}

void CloseTheWindowWhenShown() {
    // A zero timer fires only once events are processed, so this can be called before the window
    // exists.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TStock_MAIN*>(widget) != nullptr) {
                widget->close();
            }
        }
    });
}
