#pragma once

#include <exception>

class DialogRunner;
class QWidget;

// Shows the text of an error that ended a command in a message box through the runner.
void ShowCommandError(DialogRunner& runner, QWidget* parent, const std::exception& error);

// The program's general error handler: runs one command and, when a LayerError or any other
// std::exception escapes it, shows the error's text. The command ends there and the program
// goes on. True when the command ran to its end. A template, since the event loop runs every
// event through it and a std::function would allocate for each one.
template <typename Command>
bool RunGuarded(DialogRunner& runner, QWidget* parent, Command&& command) {
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        ShowCommandError(runner, parent, error);
        return false;
    }
}
