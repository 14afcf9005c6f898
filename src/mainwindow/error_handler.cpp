/*
 * Shows the error's what() text, read as UTF-8, through the runner.
 */
#include "mainwindow/error_handler.h"

#include "dialogs/dialog_runner.h"

#include <QString>

void ShowCommandError(DialogRunner& runner, QWidget* parent, const std::exception& error) {
    runner.ShowMessage(parent, QString::fromUtf8(error.what()));
}
