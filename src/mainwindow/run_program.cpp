/*
 * Builds the main window, asking again for as long as the store's server is away and the user
 * chooses Retry, then hands over to Qt's event loop. The window is owned here and destroyed once
 * the loop has returned.
 */
#include "mainwindow/run_program.h"

#include "dialogs/dialog_runner.h"
#include "mainwindow/server_outage.h"
#include "mainwindow/ustock_main.h"
#include "store/stock_store.h"
#include "store/uData.h"

#include <QApplication>
#include <QDir>

namespace {

constexpr int kExitCannotStart = 1;

QString CannotStartMessage(const std::exception& error) {
    // Both texts go into one arg call, so a "%2" inside the error text is not taken for the
    // folder's place.
    return QStringLiteral("%1\n\nFolder: %2\n\nThe program ends.")
        .arg(QString::fromUtf8(error.what()), QDir::toNativeSeparators(QDir::currentPath()));
}

} // namespace

std::unique_ptr<TStock_MAIN> StartStockWindow(DialogRunner& runner) {
    for (;;) {
        try {
            // Each Retry constructs a new window from the start; the dialogs get a null parent
            // because no window exists yet.
            return std::make_unique<TStock_MAIN>(runner);
        } catch (const StoreUnreachableError& error) {
            if (!AskRetryWhileServerAway(runner, nullptr, QString::fromUtf8(error.what()))) {
                return nullptr;
            }
        } catch (const std::exception& error) {
            runner.ShowMessage(nullptr, CannotStartMessage(error));
            return nullptr;
        }
    }
}

int RunStockProgram(DialogRunner& runner) {
    const std::unique_ptr<TStock_MAIN> window = StartStockWindow(runner);
    if (!window) {
        return kExitCannotStart;
    }
    window->show();
    return QApplication::exec();
}
