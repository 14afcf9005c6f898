#pragma once

class DialogRunner;

// Creates the main window, shows it and runs the event loop until it has closed; returns the
// program's exit code. When the window cannot be created (the store cannot be opened), the
// reason is shown and the result is 1.
int RunStockProgram(DialogRunner& runner);
