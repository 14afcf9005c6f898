// stock: the desktop program that keeps the stock list in stock.db.

#include "common/memory_return.h"
#include "dialogs/dialog_runner.h"
#include "mainwindow/run_program.h"
#include "mainwindow/stock_application.h"

int main(int argc, char** argv) {
    ConfigureMemoryReturn();
    StockApplication application(argc, argv);
    QtDialogRunner runner;
    application.SetDialogRunner(&runner);
    return RunStockProgram(runner);
}
