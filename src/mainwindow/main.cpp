// stock: the desktop program that keeps the stock list in stock.db.

#include "common/memory_return.h"
#include "dialogs/dialog_runner.h"
#include "mainwindow/program_options.h"
#include "mainwindow/run_program.h"
#include "mainwindow/stock_application.h"

#include <iostream>

int main(int argc, char** argv) {
    if (const auto exitCode = AnswerCommandLine(argc, argv, std::cout, std::cerr)) {
        return *exitCode;
    }
    ConfigureMemoryReturn();
    StockApplication application(argc, argv);
    QtDialogRunner runner;
    application.SetDialogRunner(&runner);
    return RunStockProgram(runner);
}
