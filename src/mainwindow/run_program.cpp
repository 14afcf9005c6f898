#include "mainwindow/run_program.h"

#include "dialogs/dialog_runner.h"
#include "mainwindow/ustock_main.h"
#include "store/uData.h"

#include <QApplication>
#include <QDir>

namespace {

constexpr int kExitCannotStart = 1;

QString CannotStartMessage(const std::exception& error) {
    return QStringLiteral("%1\n\nFolder: %2\n\nThe program ends.")
        .arg(QString::fromUtf8(error.what()), QDir::toNativeSeparators(QDir::currentPath()));
}

} // namespace

int RunStockProgram(DialogRunner& runner) {
    std::unique_ptr<TStock_MAIN> window;
    try {
        window = std::make_unique<TStock_MAIN>(runner);
    } catch (const std::exception& error) {
        runner.ShowMessage(nullptr, CannotStartMessage(error));
        return kExitCannotStart;
    }
    window->show();
    return QApplication::exec();
}
