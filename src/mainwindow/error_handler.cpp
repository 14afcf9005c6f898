#include "mainwindow/error_handler.h"

#include "mainwindow/dialog_runner.h"

#include <QString>
#include <exception>

bool RunGuarded(DialogRunner& runner, QWidget* parent, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        runner.ShowMessage(parent, QString::fromUtf8(error.what()));
        return false;
    }
}
