#pragma once

#include <memory>

class DialogRunner;
class TStock_MAIN;

// Creates the main window (not shown yet). While the store's server cannot be reached it says
// so and offers Retry and Quit; null after Quit, and after any other reason the store cannot
// be opened for, which it shows.
std::unique_ptr<TStock_MAIN> StartStockWindow(DialogRunner& runner);

// Creates the main window, shows it and runs the event loop until it has closed; returns the
// program's exit code. When the window cannot be created (the store cannot be opened), the
// reason is shown and the result is 1.
int RunStockProgram(DialogRunner& runner);
