#pragma once

#include "mainwindow/ustock_main.h"
#include "support/find_widget.h"
#include "support/scripted_dialog_runner.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class QLineEdit;
class QTableView;
class QWidget;

// Readable test failures for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// One stored record of a window test.
struct StoredStock {
    std::string SerialNo;
    std::string Technology = "T";
    std::string Module = "M";
    bool IsActive = true;
};

// A main window over its own stock.db and config.ini in a fresh working directory, shown on
// the offscreen screen, with its dialogs answered by a ScriptedDialogRunner.
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // Adds the records to the store through a connection of its own, before the window opens.
    void Seed(const std::vector<StoredStock>& records);
    // Creates and shows the window, which loads the list.
    void Open();

    QAction* Action(const char* name) const;
    template <typename Widget> Widget* Find(const char* name) const {
        return ::Find<Widget>(*Window, name);
    }
    QTableView* Grid() const;
    QLineEdit* Filter() const;
    QString StatusText() const;
    // What the last export, import or scan reported, beside the record count.
    QString ReportText() const;
    // The serial numbers of the rows the grid shows, top to bottom.
    std::vector<std::string> ShownSerials() const;
    // Selects the grid rows with a click on the first and Ctrl+clicks on the others.
    void ClickRows(const std::vector<int>& rows);

    TempDir Dir;
    WorkingDirectory Inside;
    ScriptedDialogRunner Runner;
    std::unique_ptr<TStock_MAIN> Window;
};

// Closes the program's window as soon as its event loop runs, so RunStockProgram returns.
void CloseTheWindowWhenShown();
