// A second copy of the program for the window tests, in a process of its own as on another
// workstation: second_window DIR SERIAL TEXT [PNG] opens the main window in the working
// directory DIR (whose config.ini names the store), edits the row with the serial number
// SERIAL so that its DOP description reads TEXT, and ends: 0 when the edit was stored and no
// message came. With PNG the window is saved there as it shows the edit.

#include "mainwindow/ustock_main.h"
#include "support/scripted_dialog_runner.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: second_window DIR SERIAL TEXT [PNG]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ScriptedDialogRunner runner;
    TStock_MAIN window(runner);
    window.setWindowTitle(QStringLiteral("Stock_MAIN (B)"));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 3;
    }
    auto* grid = window.findChild<QTableView*>(QStringLiteral("LVST"));
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (window.GetNodeRecord(row)->SerialNo() == argv[2]) {
            grid->selectRow(row);
            grid->scrollTo(grid->model()->index(row, 0));
        }
    }
    const QString text = QString::fromUtf8(argv[3]);
    runner.AnswerAndClick(
        [&text](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("lbledt_DOPDescr"))->setText(text);
        },
        "sbtn_Ok");
    window.findChild<QAction*>(QStringLiteral("act_Edit"))->trigger();
    QCoreApplication::processEvents();
    if (argc > 4 && !window.grab().save(QString::fromLocal8Bit(argv[4]))) {
        return 4;
    }
    for (const QString& message : runner.Messages) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    }
    return runner.Messages.isEmpty() && runner.ModalAnswers.empty() ? 0 : 1;
}
