#pragma once

#include <functional>

class DialogRunner;
class QWidget;

// The program's general error handler: runs one command and, when a LayerError or any other
// std::exception escapes it, shows the error's text in a message box through the runner. The
// command ends there and the program goes on. True when the command ran to its end.
bool RunGuarded(DialogRunner& runner, QWidget* parent, const std::function<void()>& command);
