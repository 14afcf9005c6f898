// stock: the desktop program that keeps the stock list in stock.db.

#include "dialogs/dialog_runner.h"
#include "mainwindow/run_program.h"
#include "mainwindow/stock_application.h"

int main(int argc, char** argv) {
    StockApplication application(argc, argv);
    QtDialogRunner runner;
    application.SetDialogRunner(&runner);
    return RunStockProgram(runner);
}
